// Working through a check run's findings in the window: F8 and Shift+F8,
// Enter, the filter bar, the status bar while a run works, and the size
// below which the window does not go.
#include "check_window.h"
#include "filter_bar.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

// The window after a check run of the sample folder, shown and active so
// that its shortcuts work.
struct CheckedWindow {
    test::WorkingFolder folder;
    test::TestWindow w;
    QStringList statusMessages;

    CheckedWindow()
    {
        w->show();
        QApplication::setActiveWindow(w.window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        QObject::connect(w->statusBar(), &QStatusBar::messageChanged,
                         [this](const QString &m) { statusMessages << m; });
        w.dialogs->directory = test::sourcePath("samples/ids");
        w->action("action_open_dir")->trigger();
        w->action("action_check")->trigger();
        EXPECT_TRUE(w.finishRun());
    }
    ReportPane *pane() const { return w->pane(); }
    // The blocks of the findings, in order; of those that show when `shown`.
    std::vector<int> findings(bool shownOnly = false) const
    {
        std::vector<int> out;
        for (QTextBlock b = pane()->document()->firstBlock(); b.isValid(); b = b.next())
            if (pane()->isFinding(b) && (!shownOnly || b.isVisible()))
                out.push_back(b.blockNumber());
        return out;
    }
    int selectedBlock() const { return pane()->textCursor().hasSelection() ? pane()->textCursor().blockNumber() : -1; }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pane(), Qt::Key(key), modifiers);
    }
};

} // namespace

TEST(WorkingThroughFindings, F8AndShiftF8SelectFindingsInTurnAndEnterOpensTheSheet)
{
    CheckedWindow s;
    const std::vector<int> all = s.findings();
    ASSERT_GE(all.size(), 3u);
    const int last = all.back();
    s.pane()->setFocus();
    s.pane()->moveCursor(QTextCursor::Start);
    struct Step {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int selected;
    };
    const Step steps[] = {
        {"F8 from the top: the first finding", Qt::Key_F8, Qt::NoModifier, all[0]},
        {"F8 again: the second", Qt::Key_F8, Qt::NoModifier, all[1]},
        {"Shift+F8: back to the first", Qt::Key_F8, Qt::ShiftModifier, all[0]},
        {"Shift+F8 before the first: the last", Qt::Key_F8, Qt::ShiftModifier, last},
        {"F8 after the last: the first again", Qt::Key_F8, Qt::NoModifier, all[0]},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        s.key(step.key, step.modifiers);
        ASSERT_EQ(s.selectedBlock(), step.selected);
        // The whole line is selected (the line end aside) and in view.
        EXPECT_EQ(s.pane()->textCursor().selectedText(),
                  s.pane()->document()->findBlockByNumber(step.selected).text().chopped(1));
        EXPECT_TRUE(s.pane()->viewport()->rect().contains(s.pane()->cursorRect()));
    }

    // Shift+Down extends the selection by keyboard.
    s.key(Qt::Key_Home);
    s.key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_FALSE(s.pane()->textCursor().selectedText().isEmpty());

    // Enter on the selected finding opens the sheet view at its place.
    s.key(Qt::Key_F8, Qt::ShiftModifier);
    s.key(Qt::Key_F8);
    const Place place = s.pane()->placeOfBlock(all[0]);
    s.key(Qt::Key_Return);
    ASSERT_TRUE(test::sheetViewShown(*s.w.window));
    EXPECT_EQ(s.w->sheetView()->place(), place);
}

TEST(WorkingThroughFindings, TheFilterBarShowsTheFindingsHoldingATextAndEscClearsIt)
{
    CheckedWindow s;
    FilterBar *bar = s.w->filterBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    const int blocks = s.pane()->document()->blockCount();
    const int findings = int(s.findings().size());

    s.pane()->setFocus();
    s.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar->field());

    bar->field()->insert(QStringLiteral("路号")); // typed (an input method's text)
    const std::vector<int> shown = s.findings(true);
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(int(shown.size()), findings);
    for (QTextBlock b = s.pane()->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (s.pane()->isFinding(b))
            EXPECT_EQ(b.isVisible(), b.text().contains(QStringLiteral("路号"))) << b.text().toStdString();
        else
            EXPECT_TRUE(b.isVisible()) << "banners keep showing: " << b.text().toStdString();
    }
    EXPECT_EQ(bar->countText(), QStringLiteral("显示 %1 / %2 条问题").arg(shown.size()).arg(findings));

    // Enter in the field, and F8, go through the shown findings only.
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.selectedBlock(), shown[0]);
    s.key(Qt::Key_F8);
    EXPECT_EQ(s.selectedBlock(), shown.size() > 1 ? shown[1] : shown[0]);

    // Esc clears the text, shows every line again and closes the bar.
    bar->field()->setFocus();
    s.key(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->field()->text().isEmpty());
    EXPECT_EQ(int(s.findings(true).size()), findings);
    int visible = 0;
    for (QTextBlock b = s.pane()->document()->firstBlock(); b.isValid(); b = b.next())
        visible += b.isVisible();
    EXPECT_EQ(visible, blocks);

    // Esc in the pane closes it as well.
    s.key(Qt::Key_F, Qt::ControlModifier);
    bar->field()->insert(QStringLiteral("路号"));
    s.pane()->setFocus();
    s.key(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(int(s.findings(true).size()), findings);

    // A run started while the bar filters shows its findings filtered too.
    s.key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(bar->field(), QStringLiteral("tmpk02"));
    s.w->action("action_check")->trigger();
    ASSERT_TRUE(s.w.finishRun());
    for (const int b : s.findings(true))
        EXPECT_TRUE(s.pane()->document()->findBlockByNumber(b).text().contains("TMPK02"));
    EXPECT_FALSE(s.findings(true).empty());
}

TEST(WorkingThroughFindings, TheStatusBarShowsTheStepOfTheRunThenThePath)
{
    CheckedWindow s;
    const QStringList expected{
        QStringLiteral("正在检查25单（1/10）"),      QStringLiteral("正在检查27.1单（2/10）"),
        QStringLiteral("正在检查27.2单（3/10）"),    QStringLiteral("正在检查27.3单（4/10）"),
        QStringLiteral("正在检查27.4单（5/10）"),    QStringLiteral("正在检查27.1、27.2、27.3、27.4单联合检查（6/10）"),
        QStringLiteral("正在检查30单（7/10）"),      QStringLiteral("正在检查31单（8/10）"),
        QStringLiteral("正在检查29、30单联合检查（9/10）"), QStringLiteral("正在检查30、31单联合检查（10/10）"),
    };
    const int at = int(s.statusMessages.indexOf(expected.first()));
    ASSERT_GE(at, 0) << s.statusMessages.join('|').toStdString();
    EXPECT_EQ(s.statusMessages.mid(at, expected.size()), expected);
    EXPECT_EQ(s.w->statusBar()->currentMessage(), s.w->ids_dir()) << "the path once the run has ended";
}

TEST(MainWindow, DoesNotGetSoSmallThatTheToolBarFoldsAway)
{
    const test::WorkingFolder folder;
    // A small font, so that the tool bar fits in the width the window opens
    // at whatever fonts the test system has.
    struct SmallFont {
        QFont before = QApplication::font();
        SmallFont()
        {
            QFont small = before;
            small.setPixelSize(9);
            QApplication::setFont(small);
        }
        ~SmallFont() { QApplication::setFont(before); }
    } const smallFont;
    test::TestWindow w;
    w->show();
    w->resize(400, 300);
    QTest::qWait(50);
    EXPECT_EQ(w->size(), w->minimumSize());
    EXPECT_EQ(w->height(), kMinimumWindowHeight);
    const int needed = w->toolBar()->sizeHint().width();
    EXPECT_EQ(w->width(), std::min(needed, kOpeningSize.width()));
    ASSERT_LT(needed, kOpeningSize.width());
    for (QAction *a : w->toolBar()->actions()) {
        if (!a->isSeparator()) {
            EXPECT_TRUE(w->toolBar()->widgetForAction(a)->isVisible()) << a->objectName().toStdString();
        }
    }
}
