/*
 * Narrows the pane to lines holding the typed text by setting a named line test on it. Typing,
 * clearing and closing meet in the field's textChanged signal, which sets or empties the test and
 * then refreshes the count; the pane's findingsChanged signal refreshes the count as well. The
 * field's text is the one filter state kept here.
 */
#include "filter_bar.h"

#include "report_pane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace tabrix::app {

FilterBar::FilterBar(ReportPane &pane, QWidget *parent) : QWidget(parent), pane_(pane)
{
    setObjectName(QStringLiteral("filterBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(QStringLiteral("筛选问题："), this);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("lineEdit_filter"));
    field_->setPlaceholderText(QStringLiteral("只显示含有这段文字的问题（Esc 清除并关闭）"));
    field_->setClearButtonEnabled(true);
    // Key presses reach eventFilter before the field, so Esc and Enter can act on the bar and the
    // pane.
    field_->installEventFilter(this);
    label->setBuddy(field_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("label_filter_count"));
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("button_filter_close"));
    closeButton->setText(QStringLiteral("关闭"));
    closeButton->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(field_, 1);
    layout->addWidget(count_);
    layout->addWidget(closeButton);

    // Esc in the pane, too, while the bar is open.
    auto *paneEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &pane_);
    // Limits the shortcut to the pane's own focus, leaving Esc in other widgets alone.
    paneEscape->setContext(Qt::WidgetShortcut);
    connect(paneEscape, &QShortcut::activated, this, [this] {
        if (isVisible())
            close();
    });
    connect(field_, &QLineEdit::textChanged, this, &FilterBar::textChanged);
    connect(closeButton, &QToolButton::clicked, this, &FilterBar::close);
    // Lines that arrive while a run goes on change the count.
    connect(&pane_, &ReportPane::findingsChanged, this, [this] {
        if (isVisible())
            showCount();
    });
    hide();
}

void FilterBar::open()
{
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    showCount();
}

void FilterBar::close()
{
    // Clearing a filled field emits textChanged, which empties the pane's test; hiding alone would
    // leave lines filtered out.
    field_->clear();
    hide();
    pane_.setFocus(Qt::OtherFocusReason);
}

void FilterBar::textChanged(const QString &text)
{
    // An empty field sets an empty LineTest, not a search for "". The fixed name makes each
    // keystroke address the same test.
    pane_.setLineTest(testName(), text.isEmpty() ? ReportPane::LineTest{} : ReportPane::containing(text));
    showCount();
}

QString FilterBar::countText() const
{
    if (field_->text().isEmpty())
        return {};
    const ReportPane::FindingCount count = pane_.findingCount();
    return QStringLiteral("显示 %1 / %2 条问题").arg(count.shown).arg(count.total);
}

void FilterBar::showCount()
{
    count_->setText(countText());
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            // True ends the event here, so the field does not handle the key as well.
            return true;
        }
        // Enter goes on to the next shown finding, as F8 does anywhere.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pane_.goToFinding(+1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tabrix::app
