#include "report_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QToolTip>

namespace tabrix::app {

namespace {

// The place of the write shown in one block.
class PlaceData : public QTextBlockUserData {
public:
    explicit PlaceData(Place place) : place(std::move(place)) {}
    Place place;
};

} // namespace

bool showsNoText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace() || c == QChar::Nbsp)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

void WriteQueue::post(quint64 generation, const QString &text, const Place &place)
{
    if (!isCurrent(generation))
        return;
    const std::lock_guard lock(mutex_);
    items_.push_back({generation, text, place});
}

std::deque<PendingWrite> WriteQueue::takeAll()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
}

bool WriteQueue::isEmpty() const
{
    const std::lock_guard lock(mutex_);
    return items_.empty();
}

quint64 WriteQueue::newGeneration()
{
    const std::lock_guard lock(mutex_);
    items_.clear();
    return ++generation_;
}

void WriteQueue::discard()
{
    const std::lock_guard lock(mutex_);
    items_.clear();
}

// ---------------------------------------------------------------------------

ReportPane::ReportPane(QWidget *parent) : QTextBrowser(parent)
{
    drainTimer_.setSingleShot(true);
    connect(&drainTimer_, &QTimer::timeout, this, &ReportPane::drain);
    drainTimer_.start(kDrainIntervalMs);
}

void ReportPane::drain()
{
    std::deque<PendingWrite> fresh = queue_->takeAll();
    for (PendingWrite &w : fresh)
        backlog_.push_back(std::move(w));
    if (!backlog_.empty())
        appendBatch(backlog_, true);
    // A backlog left over means more is waiting: come back soon, but after
    // the window has handled its input.
    drainTimer_.start(backlog_.empty() ? kDrainIntervalMs : 1);
}

void ReportPane::flushPending()
{
    std::deque<PendingWrite> fresh = queue_->takeAll();
    for (PendingWrite &w : fresh)
        backlog_.push_back(std::move(w));
    if (!backlog_.empty())
        appendBatch(backlog_, false);
}

void ReportPane::appendBatch(std::deque<PendingWrite> &writes, bool withinBudget)
{
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    while (!writes.empty()) {
        const PendingWrite &w = writes.front();
        if (queue_->isCurrent(w.generation))
            appendWrite(cursor, w.text, w.place);
        writes.pop_front();
        // The clock is read only every few writes: it costs more than a
        // short write does.
        if (withinBudget && writes.size() % 64 == 0 && clock.elapsed() >= kDrainBudgetMs)
            break;
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ReportPane::appendWrite(QTextCursor &cursor, const QString &text, const Place &place)
{
    // The write's text as rich text; white space alone shows nothing.
    if (!showsNoText(text))
        cursor.insertHtml(text);
    if (!place.isEmpty())
        cursor.block().setUserData(new PlaceData(place));
    // The line break that follows every write: the next write gets a block
    // of its own, with plain formats.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

void ReportPane::appendNow(const QString &text, const Place &place)
{
    std::deque<PendingWrite> one;
    one.push_back({0, text, place});
    flushPending();
    appendBatch(one, false);
}

void ReportPane::clearPane()
{
    queue_->discard();
    backlog_.clear();
    clear();
}

quint64 ReportPane::beginRun()
{
    const quint64 generation = queue_->newGeneration();
    backlog_.clear();
    clear();
    return generation;
}

Place ReportPane::placeOfBlock(int blockNumber) const
{
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (const auto *data = dynamic_cast<const PlaceData *>(block.userData()))
        return data->place;
    return {};
}

Place ReportPane::placeAt(const QPoint &viewportPos) const
{
    const QTextCursor at = cursorForPosition(viewportPos);
    const QTextBlock block = at.block();
    // Only a point over the block's own lines counts, not the margin below
    // the last one.
    const QRectF box = document()->documentLayout()->blockBoundingRect(block);
    const QPoint docPos = viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (!box.contains(QPointF(box.left(), docPos.y())))
        return {};
    return placeOfBlock(block.blockNumber());
}

bool ReportPane::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = placeAt(help->pos()).describe();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTextBrowser::viewportEvent(event);
}

// ---------------------------------------------------------------------------

void QueuedSink::write(const QString &text, const Place &place)
{
    queue_->post(generation_, text, place);
}

void WindowSink::write(const QString &text, const Place &place)
{
    pane_.appendNow(text, place);
    // Long work on the window's thread (exports, the viewer, an update)
    // lets the window repaint now and then; the commands that could
    // interfere are disabled meanwhile.
    if (sinceEvents_.elapsed() >= ReportPane::kDrainIntervalMs) {
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
}

} // namespace tabrix::app
