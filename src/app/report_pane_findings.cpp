// The pane's findings: which block shows which finding of the run, the
// accepted ones dimmed and marked over the text (the document keeps its
// text, so saving the results gives what it always gave), and hidden with
// 只显示新问题.
#include "report_pane.h"

#include <QAction>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace tabrix::app {

void ReportPane::noteFinding(int blockNumber, int finding, bool accepted)
{
    // Findings come in order; one that cannot be placed after the last is
    // left unmarked rather than mixing up the numbers.
    if (finding != int(findingBlocks_.size()) || (!findingBlocks_.empty() && blockNumber <= findingBlocks_.back()))
        return;
    findingBlocks_.push_back(blockNumber);
    findingAccepted_.push_back(accepted);
}

void ReportPane::forgetFindings()
{
    findingBlocks_.clear();
    findingAccepted_.clear();
}

int ReportPane::findingOfBlock(int blockNumber) const
{
    const auto it = std::lower_bound(findingBlocks_.begin(), findingBlocks_.end(), blockNumber);
    return it != findingBlocks_.end() && *it == blockNumber ? int(it - findingBlocks_.begin()) : -1;
}

int ReportPane::blockOfFinding(int finding) const
{
    return finding >= 0 && finding < int(findingBlocks_.size()) ? findingBlocks_[std::size_t(finding)] : -1;
}

bool ReportPane::isFindingAccepted(int finding) const
{
    return finding >= 0 && finding < int(findingAccepted_.size()) && findingAccepted_[std::size_t(finding)];
}

void ReportPane::setFindingAccepted(int finding, bool accepted)
{
    if (finding < 0 || finding >= int(findingAccepted_.size()))
        return;
    findingAccepted_[std::size_t(finding)] = accepted;
    if (showsNewOnly())
        applyLineTests();
    viewport()->update();
}

void ReportPane::setShowNewOnly(bool newOnly)
{
    if (!newOnly) {
        setLineTest(newOnlyTestName(), {});
        return;
    }
    setLineTest(newOnlyTestName(),
                [this](const QTextBlock &line) { return !isFindingAccepted(findingOfBlock(line.blockNumber())); });
}

QAction *ReportPane::findingAction(int block, QObject *parent)
{
    const int finding = block < 0 ? -1 : findingOfBlock(block);
    if (finding < 0)
        return nullptr;
    const bool accepted = isFindingAccepted(finding);
    auto *action = new QAction(accepted ? unacceptText() : acceptText(), parent);
    action->setObjectName(accepted ? QStringLiteral("action_unaccept_finding") : QStringLiteral("action_accept_finding"));
    connect(action, &QAction::triggered, this, [this, finding, accepted] {
        if (accepted)
            emit unacceptRequested(finding);
        else
            emit acceptRequested(finding);
    });
    return action;
}

void ReportPane::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (std::find(findingAccepted_.begin(), findingAccepted_.end(), true) == findingAccepted_.end())
        return;
    QPainter painter(viewport());
    const QPointF offset = contentOffset();
    const auto from = std::lower_bound(findingBlocks_.begin(), findingBlocks_.end(), firstVisibleBlock().blockNumber());
    // Dimmed: the pane's background (its picture's average colour) laid
    // thinly over the line; the mark in a shade that still reads on it.
    QColor veil = colours_.background();
    veil.setAlpha(160);
    const QColor mark = readableShade(QColor(0x9e, 0x9e, 0x9e), colours_.background(), 3.0);
    painter.setPen(mark);
    for (auto it = from; it != findingBlocks_.end(); ++it) {
        if (!findingAccepted_[std::size_t(it - findingBlocks_.begin())])
            continue;
        const QTextBlock block = document()->findBlockByNumber(*it);
        if (!block.isVisible())
            continue;
        const QRectF rect = blockBoundingGeometry(block).translated(offset);
        if (rect.top() > viewport()->height())
            break;
        // The line's text ends before its line separator.
        const QTextLayout *layout = block.layout();
        const QTextLine last = layout ? layout->lineForTextPosition(std::max(0, block.length() - 3)) : QTextLine();
        if (!last.isValid())
            continue;
        const QRectF textRect = last.naturalTextRect().translated(rect.topLeft());
        painter.fillRect(QRectF(rect.left(), rect.top(), std::max(rect.width(), textRect.right() - rect.left()),
                                textRect.bottom() - rect.top()),
                         veil);
        painter.drawText(QPointF(textRect.right() + 8, rect.top() + last.y() + last.ascent()), acceptedMarkText());
    }
}

} // namespace tabrix::app
