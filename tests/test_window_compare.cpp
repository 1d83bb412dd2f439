// Comparing two versions of an IDS in the window (运行 › 对比两个版本): two
// folder dialogs, the comparison on a worker, its lines in the pane with
// both places of each difference, going to either place, failures and
// stops.
#include "diff/version_diff.h"
#include "platform.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

const QString kForm25 = QStringLiteral("25单_XX载荷平台遥测参数.xls");
const QString kForm29 = QStringLiteral("29单_XX载荷数据包列表.xls");

// Holds the same content as oldVersion, which VersionsWithoutDifferenceSaySo relies on. The
// failure cases take single workbooks from here.
QString samplesFolder()
{
    return test::sourcePath(QStringLiteral("samples/ids"));
}

// A copy of the sample folder, and the same re-saved with known edits:
// changed cells, a code replaced (a removed and an added record), two
// records swapped (moved) (tests/fixtures/diff_versions.py).
QString oldVersion()
{
    return test::fixturePath(QStringLiteral("diff/old"));
}

QString newVersion()
{
    return test::fixturePath(QStringLiteral("diff/new"));
}

// The lines a comparison starts with: they name both versions in the
// system's spelling.
QStringList startLines(const QString &oldPath, const QString &newPath)
{
    return {QStringLiteral("正在对比IDS的两个版本，稍等一下哦..."),
            QStringLiteral("旧版本：") + platform::native_path(oldPath),
            QStringLiteral("新版本：") + platform::native_path(newPath)};
}

// The tool tip of a difference's line: each version's folder names it,
// since both hold workbooks of the same names.
QString bothPlaces(const diff::Difference &d)
{
    // A side without a place gets no folder name in brackets: for a removed record the tip reads
    // 旧（old）： with the old place, then 新：（无）. The names old and new are written out, so this fits
    // comparisons of oldVersion with newVersion alone.
    const auto shown = [](const std::optional<Place> &p) { return p ? p->describe() : QStringLiteral("（无）"); };
    return (d.oldPlace ? QStringLiteral("旧（old）：") : QStringLiteral("旧：")) + shown(d.oldPlace) +
           (d.newPlace ? QStringLiteral("\n新（new）：") : QStringLiteral("\n新：")) + shown(d.newPlace);
}

// The first difference of a kind.
const diff::Difference &firstOf(const diff::VersionDiff &found, diff::Change change)
{
    // The returned reference points into `found`, which must outlive it.
    const auto it = std::find_if(found.differences.begin(), found.differences.end(),
                                 [&](const diff::Difference &d) { return d.change == change; });
    EXPECT_NE(it, found.differences.end()) << "the fixture has no " << diff::changeName(change).toStdString();
    return *it;
}

// The window, shown, after a comparison it ran to its end.
struct Compared {
    // Declared before the window, so the folder is set up before the window is built and destroyed
    // after it.
    test::WorkingFolder folder;
    test::TestWindow w;

    Compared(const QString &oldPath, const QString &newPath)
    {
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        w->start_diff_thread(oldPath, newPath);
        EXPECT_TRUE(w.finishRun());
    }

    ReportPane *pane() const { return w->pane(); }

    // Each line of the pane without the indentation of difference lines.
    QStringList lines() const
    {
        QStringList out;
        for (const QString &line : w.paneLines())
            out << line.trimmed();
        return out;
    }

    // Compares trimmed text, so a line is found by what diff::describe gives, without its
    // indentation. Of two equal lines the first is returned, and -1 when there is none.
    int blockOf(const QString &line) const
    {
        QTextDocument *doc = pane()->document();
        for (int b = 0; b < doc->blockCount(); ++b)
            if (doc->findBlockByNumber(b).text().trimmed() == line)
                return b;
        return -1;
    }

    QPoint showLine(int block) const { return test::showPaneLine(pane(), block); }

    // The entry `objectName` of the line's context menu, triggered when it
    // is enabled; whether it was.
    bool triggerMenuEntry(int block, const char *objectName) const
    {
        QMenu *menu = test::openLineMenu(pane(), block);
        if (!menu)
            return false;
        auto *entry = menu->findChild<QAction *>(QLatin1String(objectName));
        // The result is false for a missing entry as well as for a disabled one. The state is read
        // before the trigger, since the action may change it.
        const bool enabled = entry && entry->isEnabled();
        if (enabled)
            entry->trigger();
        menu->close();
        return enabled;
    }

    // Waits until the sheet view shows the place it was sent to.
    bool viewShown() const { return test::sheetViewShown(*w.window); }
};

// The sheet view stands at `place`: its workbook and sheet, the cell or
// the row selected.
void expectViewAt(SheetView *view, const Place &place)
{
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->place(), place);
    EXPECT_EQ(view->tabBar()->currentIndex(), place.sheetIndex);
    EXPECT_EQ(view->tabBar()->tabText(place.sheetIndex), place.sheet);
    // A Place counts rows from 1 and columns from 0, while the table model counts both from 0: row
    // 5, column 2 is model row 4, column 2. A negative column stands for the whole row, and then
    // the selection is checked, not the current cell.
    const QModelIndex current = view->table()->currentIndex();
    if (place.column >= 0) {
        EXPECT_EQ(current.row() + 1, place.row);
        EXPECT_EQ(current.column(), place.column);
    } else {
        EXPECT_TRUE(view->table()->selectionModel()->isRowSelected(place.row - 1, {}));
    }
}

} // namespace

// Each case queues the answers for the folder dialogs and counts the dialogs that opened. An empty
// answer cancels, so the first case stops after one dialog and the second after two, both without
// a worker and with the pane untouched.
TEST(CompareVersions, TheMenuEntryAsksForTheOldThenTheNewFolderAndCancelDoesNothing)
{
    struct Case {
        const char *what;
        std::deque<QString> answers; // "" cancels
        int dialogs;                 // how many were asked
        bool compared;
    };
    const Case cases[] = {
        {"cancelled at the old folder", {""}, 1, false},
        {"cancelled at the new folder", {oldVersion(), ""}, 2, false},
        {"both chosen", {oldVersion(), newVersion()}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const test::WorkingFolder folder;
        test::TestWindow w;
        // Marks the old content: it must survive a cancel and be gone once a comparison starts.
        w->pane()->appendNow("before", Place{});
        w.dialogs->directories = c.answers;
        w->action("action_compare_versions")->trigger();
        ASSERT_EQ(w.dialogs->asked.size(), std::size_t(c.dialogs));
        EXPECT_EQ(w.dialogs->asked[0].title, QStringLiteral("选择旧版本的IDS导出EXCEL文件夹"));
        EXPECT_EQ(w.dialogs->asked[0].start, ".");
        if (c.dialogs > 1) {
            EXPECT_EQ(w.dialogs->asked[1].title, QStringLiteral("选择新版本的IDS导出EXCEL文件夹"));
            // The second dialog starts in the parent of the folder just chosen; for diff/old that
            // is diff.
            EXPECT_EQ(w.dialogs->asked[1].start, platform::native_path(QFileInfo(oldVersion()).absolutePath()))
                << "beside the old version, in the system's spelling";
        }
        if (!c.compared) {
            EXPECT_EQ(w->diff_thread(), nullptr);
            EXPECT_EQ(w.paneLines(), QStringList{"before"});
            continue;
        }
        // The comparison runs on a worker: the command returns at once.
        EXPECT_NE(w->diff_thread(), nullptr);
        ASSERT_TRUE(w.finishRun());
        EXPECT_EQ(w.paneLines().mid(0, 3), startLines(oldVersion(), newVersion()))
            << "the pane is emptied for the comparison";
        EXPECT_TRUE(w->ids_dir().isEmpty()) << "the path to check stays as it was";
    }
}

// Runs the comparison twice, in the window and directly through diff_versions, and builds the
// expected pane from the direct result: the start lines, a heading at the first difference of each
// form, a line per difference, and the count. This checks the presentation, while the fixed list
// of headings ensures that the fixture yields differences at all.
TEST(CompareVersions, EachFormHasAHeadingThenOneLineWithBothPlacesPerDifference)
{
    Compared s(oldVersion(), newVersion());
    const diff::VersionDiff found = diff::diff_versions(oldVersion(), newVersion());
    QStringList expected = startLines(oldVersion(), newVersion());
    QStringList headings;
    for (const diff::Difference &d : found.differences) {
        // headings holds the forms already begun. A new heading is appended to it, and its last
        // entry, the one just added, goes into expected, so a form with several differences gets
        // one heading.
        if (!headings.contains(diff::formHeading(d.form)))
            expected << (headings << diff::formHeading(d.form)).last();
        expected << diff::describe(d);
    }
    expected << QStringLiteral("共有%1处差别").arg(found.differences.size());
    EXPECT_EQ(s.lines(), expected);
    EXPECT_EQ(headings, QStringList({"25单", "27.1单", "29单", "30单"})) << "the fixture's edits";

    for (const diff::Difference &d : found.differences) {
        SCOPED_TRACE(diff::describe(d).toStdString());
        const int block = s.blockOf(diff::describe(d));
        ASSERT_GE(block, 0);
        const std::optional<VersionPlaces> places = s.pane()->versionPlacesOfBlock(block);
        ASSERT_TRUE(places.has_value());
        // The pane keeps an absent side as a default Place: for an added record without an old
        // place, oldPlace equals Place{}.
        EXPECT_EQ(places->oldPlace, d.oldPlace.value_or(Place{}));
        EXPECT_EQ(places->newPlace, d.newPlace.value_or(Place{}));
        EXPECT_EQ(s.pane()->placeTipOfBlock(block), bothPlaces(d));
    }
    // Headings and the lines around them have no place.
    for (const QString &line : headings + startLines(oldVersion(), newVersion()) + QStringList{expected.last()}) {
        const int block = s.blockOf(line);
        ASSERT_GE(block, 0) << line.toStdString();
        EXPECT_TRUE(s.pane()->placeTipOfBlock(block).isEmpty()) << line.toStdString();
        EXPECT_FALSE(s.pane()->versionPlacesOfBlock(block).has_value()) << line.toStdString();
    }

    // Hovering a moved record's line shows where it stood and where it stands.
    const diff::Difference &moved = firstOf(found, diff::Change::Moved);
    ASSERT_NE(moved.oldPlace->row, moved.newPlace->row);
    const QPoint at = s.showLine(s.blockOf(diff::describe(moved)));
    // The event carries the position twice, local to the viewport and global. Sending it directly
    // skips the hover delay, and sendEvent returns once it is handled, so the tip's text can be
    // read at once.
    QHelpEvent hover(QEvent::ToolTip, at, s.pane()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(s.pane()->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), bothPlaces(moved));
}

TEST(CompareVersions, VersionsWithoutDifferenceSaySo)
{
    // Two folders of equal content at different paths. One plain sentence takes the place of the
    // closing count, so no line tells of 0 differences.
    Compared s(samplesFolder(), oldVersion());
    EXPECT_EQ(s.lines(), startLines(samplesFolder(), oldVersion()) << QStringLiteral("两个版本没有差别"));
}

// The table pairs each way to go with the place it must reach. A double click or Enter prefers the
// new place; a removed record has none, so its double click falls back to the old one.
TEST(CompareVersions, ADifferenceGoesToItsNewPlaceOrItsOldOneOnRequest)
{
    Compared s(oldVersion(), newVersion());
    const diff::VersionDiff found = diff::diff_versions(oldVersion(), newVersion());
    const diff::Difference &moved = firstOf(found, diff::Change::Moved);
    const diff::Difference &changed = firstOf(found, diff::Change::Changed);
    const diff::Difference &removed = firstOf(found, diff::Change::Removed);
    const diff::Difference &added = firstOf(found, diff::Change::Added);
    const auto doubleClick = [&](int block) {
        QTest::mouseDClick(s.pane()->viewport(), Qt::LeftButton, Qt::NoModifier, s.showLine(block));
    };
    const auto fromMenu = [&](const char *entry) {
        // entry is copied because the inner function is kept in the table after fromMenu has
        // returned; s lives as long as the test, so a reference will do.
        return [&s, entry](int block) { EXPECT_TRUE(s.triggerMenuEntry(block, entry)); };
    };
    struct Case {
        const char *what;
        const diff::Difference &difference;
        std::function<void(int block)> go;
        std::optional<Place> expected;
    };
    const Case cases[] = {
        {"double click on a move", moved, doubleClick, moved.newPlace},
        {"Enter on a move",
         moved,
         [&](int block) {
             // A key press carries no position, so the line has to be brought up first.
             s.showLine(block);
             QTest::keyClick(s.pane(), Qt::Key_Return);
         },
         moved.newPlace},
        {"转到单元格 on a move", moved, fromMenu("action_go_to_cell"), moved.newPlace},
        {"转到旧版本位置 on a move", moved, fromMenu("action_go_to_old_place"), moved.oldPlace},
        {"转到新版本位置 on a move", moved, fromMenu("action_go_to_new_place"), moved.newPlace},
        {"double click on a changed cell", changed, doubleClick, changed.newPlace},
        {"转到旧版本位置 on a changed cell", changed, fromMenu("action_go_to_old_place"), changed.oldPlace},
        {"double click on a removal: only the old version has it", removed, doubleClick, removed.oldPlace},
        {"double click on an addition", added, doubleClick, added.newPlace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.expected.has_value());
        // Hides the view left by the case before, so that viewShown waits for this case's jump and
        // cannot succeed on the old one. The view may not exist yet at the first case.
        if (SheetView *v = s.w->sheetView())
            v->hide();
        const int block = s.blockOf(diff::describe(c.difference));
        ASSERT_GE(block, 0);
        c.go(block);
        ASSERT_TRUE(s.viewShown());
        expectViewAt(s.w->sheetView(), *c.expected);
    }

    // The version without the record offers no place to go to.
    const std::pair<const diff::Difference &, const char *> lacking[] = {
        {removed, "action_go_to_new_place"}, {added, "action_go_to_old_place"}};
    for (const auto &[difference, entry] : lacking) {
        SCOPED_TRACE(entry);
        s.w->sheetView()->hide();
        EXPECT_FALSE(s.triggerMenuEntry(s.blockOf(diff::describe(difference)), entry));
        // Gives a view that opens late the time to appear; checking at once could pass too early.
        QTest::qWait(100);
        EXPECT_FALSE(s.w->sheetView()->isVisible());
    }
}

TEST(CompareVersions, AFailureEndsTheComparisonWithOneRedLine)
{
    const QString workbook = samplesFolder() + QLatin1Char('/') + kForm25;
    struct Case {
        const char *what;
        QString oldPath, newPath;
        const char *failure; // a piece of the red line
    };
    const Case cases[] = {
        {"a folder against a workbook", samplesFolder(), workbook, "只能对比两个文件夹或同一单的两个工作簿"},
        {"workbooks of two forms", workbook, samplesFolder() + QLatin1Char('/') + kForm29, "不是同一单"},
        {"a workbook that cannot be read", test::fixturePath(QStringLiteral("dispatch/files/damaged.xls")), workbook,
         "无法读取Excel文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Compared s(c.oldPath, c.newPath);
        const QStringList lines = s.lines();
        // The three start lines and the failure: exactly four means that no heading, difference or
        // count was written beside it.
        ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(0, 3), startLines(c.oldPath, c.newPath));
        EXPECT_TRUE(lines[3].contains(QString::fromUtf8(c.failure))) << lines[3].toStdString();
        QTextCursor last(s.pane()->document()->findBlockByNumber(s.blockOf(lines[3])));
        // charFormat describes the character before the cursor, so the cursor has to step past the
        // line's first character to read that character's colour.
        last.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(last.charFormat().foreground().color(), s.pane()->colours().shown(QStringLiteral("red")));
    }
}

TEST(CompareVersions, AStopRequestEndsItQuietly)
{
    ReportPane pane;
    // Declared after the pane and so destroyed before it, as the run is given the pane's queue.
    RunDiffThread run(oldVersion(), newVersion(), pane.queue(), pane.beginRun());
    // Requested before the start, so the run finds the stop already set and the outcome does not
    // depend on timing.
    run.requestStop();
    run.start();
    ASSERT_TRUE(run.wait(20000));
    // wait blocks this thread without running its event loop, so lines still in the queue are
    // brought into the pane by hand before its text is read.
    pane.flushPending();
    EXPECT_EQ(pane.toPlainText().split('\n', Qt::SkipEmptyParts), startLines(oldVersion(), newVersion()))
        << "neither a difference, nor a closing line, nor a failure";
}

// Starts the second run right after the first, with no turn of the event loop between, then looks
// at the pane in the end: its first line, its last line and the number of check start lines must
// all fit the second run.
TEST(CompareVersions, ACheckRunAndAComparisonReplaceEachOtherInThePane)
{
    const QString checkStart = QStringLiteral("正在玩命扫描IDS导出的EXCEL文件，稍等一下哦，马上完成了...");
    struct Case {
        const char *what;
        bool comparisonLast;
    };
    for (const Case &c : {Case{"F5 during a comparison", false}, Case{"a comparison during a check run", true}}) {
        SCOPED_TRACE(c.what);
        const test::WorkingFolder folder;
        test::TestWindow w;
        w->choose_path(samplesFolder());
        if (c.comparisonLast) {
            w->start_check_thread();
            w->start_diff_thread(oldVersion(), newVersion());
        } else {
            w->start_diff_thread(oldVersion(), newVersion());
            w->action("action_check")->trigger();
        }
        ASSERT_TRUE(w.finishRun());
        QTest::qWait(200); // anything the replaced run still wrote arrives
        const QStringList lines = w.paneLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0], c.comparisonLast ? startLines(oldVersion(), newVersion())[0] : checkStart);
        EXPECT_EQ(lines.count(checkStart), c.comparisonLast ? 0 : 1);
        // A finished comparison ends with 共有, the count and 处差别. As the last line it shows that
        // the second run got to its end; after F5 it would mean that the replaced comparison still
        // wrote.
        const bool closed = lines.last().startsWith(QStringLiteral("共有")) && lines.last().endsWith(QStringLiteral("处差别"));
        EXPECT_EQ(closed, c.comparisonLast) << lines.last().toStdString();
    }
}
