// Comparing two versions of an IDS in the window (运行 › 对比两个版本): two
// folder dialogs, the comparison on a worker, its lines in the pane with
// both places of each difference, going to either place, failures and
// stops.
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

QString samplesFolder()
{
    return test::sourcePath(QStringLiteral("samples/ids"));
}

// The sample folder with one conversion formula of form 25 changed and the
// form-29 workbook left out (tests/fixtures/version_pair.py).
QString newVersion()
{
    return test::fixturePath(QStringLiteral("versions/new"));
}

QString workbookIn(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QFileInfo(folder + QLatin1Char('/') + name).absoluteFilePath());
}

// The lines a comparison of the samples with the new version starts with.
QStringList startLines(const QString &oldPath, const QString &newPath)
{
    return {QStringLiteral("正在对比IDS的两个版本，稍等一下哦..."), QStringLiteral("旧版本：") + oldPath,
            QStringLiteral("新版本：") + newPath};
}

// One difference of the samples against the new version: its line and
// both of its places.
struct ExpectedDifference {
    QString line;
    Place oldPlace, newPlace;
};

std::vector<ExpectedDifference> samplesAgainstNewVersion()
{
    const QString old25 = workbookIn(samplesFolder(), kForm25);
    const QString new25 = workbookIn(newVersion(), kForm25);
    const QString old29 = workbookIn(samplesFolder(), kForm29);
    const QString sheet25 = QStringLiteral("接口数据单25 (2)");
    return {
        {QStringLiteral("修改 'TMZ104/1' 的转换公式：'y=0.1*x-40' → 'y=0.2*x-40'"), Place{old25, sheet25, 1, 12, 25},
         Place{new25, sheet25, 1, 12, 25}},
        {QStringLiteral("删除 'TMPK01'"), Place{old29, QStringLiteral("接口数据单29"), 0, 10, -1}, Place{}},
        {QStringLiteral("删除 'TMPK02'"), Place{old29, QStringLiteral("接口数据单29"), 0, 11, -1}, Place{}},
        {QStringLiteral("删除 'TMPK03'"), Place{old29, QStringLiteral("接口数据单29 (2)"), 1, 10, -1}, Place{}},
    };
}

// The window, shown, after a comparison it ran to its end.
struct Compared {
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

    int blockOf(const QString &line) const
    {
        QTextDocument *doc = pane()->document();
        for (int b = 0; b < doc->blockCount(); ++b)
            if (doc->findBlockByNumber(b).text().trimmed() == line)
                return b;
        return -1;
    }

    // Puts the text cursor into line `block` and returns where it shows.
    QPoint showLine(int block) const
    {
        QTextCursor c(pane()->document()->findBlockByNumber(block));
        pane()->setTextCursor(c);
        pane()->ensureCursorVisible();
        return pane()->cursorRect(c).center() + QPoint(6, 0);
    }

    // The entry `objectName` of the line's context menu, triggered when it
    // is enabled; whether it was.
    bool triggerMenuEntry(int block, const char *objectName) const
    {
        const QPoint at = showLine(block);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane()->viewport(), &event);
        QMenu *menu = nullptr;
        test::waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<QMenu *>(top); m && m->isVisible())
                    menu = m;
            return menu != nullptr;
        });
        if (!menu)
            return false;
        auto *entry = menu->findChild<QAction *>(QLatin1String(objectName));
        const bool enabled = entry && entry->isEnabled();
        if (enabled)
            entry->trigger();
        menu->close();
        return enabled;
    }

    // Waits until the sheet view shows the place it was sent to.
    bool viewShown() const
    {
        return test::waitUntil([&] {
            SheetView *v = w->sheetView();
            return v && !v->loading() && v->isVisible();
        });
    }
};

// The sheet view stands at `place`: its workbook and sheet, the cell or
// the row selected.
void expectViewAt(SheetView *view, const Place &place)
{
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->place(), place);
    EXPECT_EQ(view->tabBar()->currentIndex(), place.sheetIndex);
    EXPECT_EQ(view->tabBar()->tabText(place.sheetIndex), place.sheet);
    const QModelIndex current = view->table()->currentIndex();
    if (place.column >= 0) {
        EXPECT_EQ(current.row() + 1, place.row);
        EXPECT_EQ(current.column(), place.column);
    } else {
        EXPECT_TRUE(view->table()->selectionModel()->isRowSelected(place.row - 1, {}));
    }
}

} // namespace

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
        {"cancelled at the new folder", {samplesFolder(), ""}, 2, false},
        {"both chosen", {samplesFolder(), newVersion()}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const test::WorkingFolder folder;
        test::TestWindow w;
        w->pane()->appendNow("before", Place{});
        w.dialogs->directories = c.answers;
        w->action("action_compare_versions")->trigger();
        ASSERT_EQ(w.dialogs->asked.size(), std::size_t(c.dialogs));
        EXPECT_EQ(w.dialogs->asked[0].title, QStringLiteral("选择旧版本的IDS导出EXCEL文件夹"));
        EXPECT_EQ(w.dialogs->asked[0].start, ".");
        if (c.dialogs > 1) {
            EXPECT_EQ(w.dialogs->asked[1].title, QStringLiteral("选择新版本的IDS导出EXCEL文件夹"));
            EXPECT_EQ(w.dialogs->asked[1].start, QFileInfo(samplesFolder()).absolutePath())
                << "beside the old version";
        }
        if (!c.compared) {
            EXPECT_EQ(w->diff_thread(), nullptr);
            EXPECT_EQ(w.paneLines(), QStringList{"before"});
            continue;
        }
        // The comparison runs on a worker: the command returns at once.
        EXPECT_NE(w->diff_thread(), nullptr);
        ASSERT_TRUE(w.finishRun());
        EXPECT_EQ(w.paneLines().mid(0, 3), startLines(samplesFolder(), newVersion()))
            << "the pane is emptied for the comparison";
        EXPECT_TRUE(w->ids_dir().isEmpty()) << "the path to check stays as it was";
    }
}

TEST(CompareVersions, EachFormHasAHeadingThenOneLineWithBothPlacesPerDifference)
{
    Compared s(samplesFolder(), newVersion());
    const std::vector<ExpectedDifference> differences = samplesAgainstNewVersion();
    QStringList expected = startLines(samplesFolder(), newVersion());
    expected << "25单" << differences[0].line << "29单" << differences[1].line << differences[2].line
             << differences[3].line << QStringLiteral("共有4处差别");
    EXPECT_EQ(s.lines(), expected);

    for (const ExpectedDifference &d : differences) {
        SCOPED_TRACE(d.line.toStdString());
        const int block = s.blockOf(d.line);
        ASSERT_GE(block, 0);
        const std::optional<VersionPlaces> places = s.pane()->versionPlacesOfBlock(block);
        ASSERT_TRUE(places.has_value());
        EXPECT_EQ(places->oldPlace, d.oldPlace);
        EXPECT_EQ(places->newPlace, d.newPlace);
        EXPECT_EQ(s.pane()->placeTipOfBlock(block),
                  QStringLiteral("旧：") + d.oldPlace.describe() + QStringLiteral("\n新：") +
                      (d.newPlace.isEmpty() ? QStringLiteral("（无）") : d.newPlace.describe()));
    }
    // Headings and the lines around them have no place.
    for (const QString &line : {QStringLiteral("25单"), QStringLiteral("29单"), QStringLiteral("共有4处差别")}) {
        const int block = s.blockOf(line);
        ASSERT_GE(block, 0) << line.toStdString();
        EXPECT_TRUE(s.pane()->placeTipOfBlock(block).isEmpty()) << line.toStdString();
        EXPECT_FALSE(s.pane()->versionPlacesOfBlock(block).has_value()) << line.toStdString();
    }

    // Hovering the changed line shows both places.
    const QPoint at = s.showLine(s.blockOf(differences[0].line));
    QHelpEvent hover(QEvent::ToolTip, at, s.pane()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(s.pane()->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("旧：") + differences[0].oldPlace.describe() + QStringLiteral("\n新：") +
                                    differences[0].newPlace.describe());
}

TEST(CompareVersions, VersionsWithoutDifferenceSaySo)
{
    Compared s(samplesFolder(), samplesFolder());
    EXPECT_EQ(s.lines(), startLines(samplesFolder(), samplesFolder()) << QStringLiteral("两个版本没有差别"));
}

TEST(CompareVersions, ADifferenceGoesToItsNewPlaceOrItsOldOneOnRequest)
{
    Compared s(samplesFolder(), newVersion());
    const std::vector<ExpectedDifference> differences = samplesAgainstNewVersion();
    const ExpectedDifference &changed = differences[0];
    const ExpectedDifference &removed = differences[2];
    struct Case {
        const char *what;
        const ExpectedDifference &difference;
        std::function<void(int block)> go;
        Place expected;
    };
    const Case cases[] = {
        {"double click on a change", changed,
         [&](int block) { QTest::mouseDClick(s.pane()->viewport(), Qt::LeftButton, Qt::NoModifier, s.showLine(block)); },
         changed.newPlace},
        {"Enter on a change", changed,
         [&](int block) {
             s.showLine(block);
             QTest::keyClick(s.pane(), Qt::Key_Return);
         },
         changed.newPlace},
        {"转到单元格 on a change", changed, [&](int block) { EXPECT_TRUE(s.triggerMenuEntry(block, "action_go_to_cell")); },
         changed.newPlace},
        {"转到旧版本位置 on a change", changed,
         [&](int block) { EXPECT_TRUE(s.triggerMenuEntry(block, "action_go_to_old_place")); }, changed.oldPlace},
        {"转到新版本位置 on a change", changed,
         [&](int block) { EXPECT_TRUE(s.triggerMenuEntry(block, "action_go_to_new_place")); }, changed.newPlace},
        {"double click on a removal: only the old version has it", removed,
         [&](int block) { QTest::mouseDClick(s.pane()->viewport(), Qt::LeftButton, Qt::NoModifier, s.showLine(block)); },
         removed.oldPlace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (SheetView *v = s.w->sheetView())
            v->hide();
        const int block = s.blockOf(c.difference.line);
        ASSERT_GE(block, 0);
        c.go(block);
        ASSERT_TRUE(s.viewShown());
        expectViewAt(s.w->sheetView(), c.expected);
    }

    // A removal has no new place to go to.
    s.w->sheetView()->hide();
    EXPECT_FALSE(s.triggerMenuEntry(s.blockOf(removed.line), "action_go_to_new_place"));
    QTest::qWait(100);
    EXPECT_FALSE(s.w->sheetView()->isVisible());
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
        ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(0, 3), startLines(c.oldPath, c.newPath));
        EXPECT_TRUE(lines[3].contains(QString::fromUtf8(c.failure))) << lines[3].toStdString();
        QTextCursor last(s.pane()->document()->findBlockByNumber(s.blockOf(lines[3])));
        last.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(last.charFormat().foreground().color(), s.pane()->colours().shown(QStringLiteral("red")));
    }
}

TEST(CompareVersions, AStopRequestEndsItQuietly)
{
    ReportPane pane;
    RunDiffThread run(samplesFolder(), newVersion(), pane.queue(), pane.beginRun());
    run.requestStop();
    run.start();
    ASSERT_TRUE(run.wait(20000));
    pane.flushPending();
    EXPECT_EQ(pane.toPlainText().split('\n', Qt::SkipEmptyParts), startLines(samplesFolder(), newVersion()))
        << "neither a difference, nor a closing line, nor a failure";
}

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
            w->start_diff_thread(samplesFolder(), newVersion());
        } else {
            w->start_diff_thread(samplesFolder(), newVersion());
            w->action("action_check")->trigger();
        }
        ASSERT_TRUE(w.finishRun());
        QTest::qWait(200); // anything the replaced run still wrote arrives
        const QStringList lines = w.paneLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0], c.comparisonLast ? startLines(samplesFolder(), newVersion())[0] : checkStart);
        EXPECT_EQ(lines.count(checkStart), c.comparisonLast ? 0 : 1);
        EXPECT_EQ(lines.count(QStringLiteral("共有4处差别")), c.comparisonLast ? 1 : 0);
    }
}
