// The main window driven as a user would: its menus and tool bar, choosing
// paths, check runs, saving the results, links, the code-value viewer and
// the help boxes.
#include "check_run.h"
#include "help_texts.h"
#include "platform.h"
#include "rich_text.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

// Works the main window through its actions and compares what it shows, saves and remembers with
// fixed texts or with an independent calculation. A test makes a working folder, then a window in
// it, sets the answers its scripted dialogs will give, and triggers actions by name; the dialogs
// record what they were asked and which links were opened. Check runs and the code-value view
// finish later, so tests wait for them with finishRun() or finishWork() before reading the pane.
// For check runs the expected text comes from running the same check into a recording sink and
// rendering its writes separately.
QString samplesFolder()
{
    return test::sourcePath("samples/ids");
}

// What the pane shows for a check run: each write rendered, then its line
// break, as the command line's independent renderer sees it.
QString expectedPane(const QString &path, const Scope &scope = {})
{
    // The sink keeps the writes in order, without a window or its event handling taking part, so
    // the expected text does not rest on the code under test for display.
    test::RecordingSink sink;
    check_run(sink, path, scope);
    QString out;
    // Each write is rendered by itself and ends its own line. Non-breaking spaces become plain
    // ones because Qt's plain text of a document gives them that way.
    for (const QString &w : sink.writes())
        out += cli::renderWrite(w, false).replace(QChar::Nbsp, ' ') + '\n';
    return out;
}

} // namespace

TEST(MainWindow, MenusActionsAndToolBarAsTabled)
{
    const test::WorkingFolder folder; // the pictures are built in
    test::TestWindow w;
    // One expected menu entry. An empty shortcut means that the action must have none.
    struct Entry {
        const char *action, *text, *shortcut;
        bool isSwitch;
        bool hasIcon;
        // Rows that leave this out expect the switch to be on; the ones that start off say false
        // as their last value.
        bool onAtStart = true; // for a switch
    };
    struct Menu {
        const char *name, *title;
        std::vector<Entry> entries; // action "-" is a separator
    };
    const Entry sep{"-", "", "", false, false};
    // Order counts: menus and entries are compared by position, so moving one in the window means
    // moving its row here.
    const Menu menus[] = {
        {"menu_file", "文件",
         {{"action_open_file", "打开文件", "Ctrl+E", false, true}, {"action_open_dir", "打开文件夹", "Ctrl+O", false, true},
          {"menu_recent", "最近打开", "", false, false}, sep, {"action_save_result", "保存结果", "Ctrl+S", false, true},
          {"action_export_findings_report", "导出检查报告…", "", false, false}, sep,
          {"action_exit", "退出", "Ctrl+Q", false, true}}},
        {"menu_run", "运行",
         {{"action_check", "开始检查", "F5", false, true},
          {"action_compare_versions", "对比两个版本", "F6", false, false}, sep,
          {"action_auto_recheck", "文件变化时自动重新检查", "", true, false, false}, sep,
          {"action_set_max_caption_len", "设置最大字数", "", false, false}}},
        {"menu_edit", "编辑",
         {{"action_event_serial", "27单事件序号重复性检查", "", true, false},
          {"action_func_iden", "27.2单功能标识字节数一致性检查", "", true, false},
          {"action_caption", "27.2单事件参数说明字数限制检查", "", true, false},
          {"action_formula", "25/31单转换公式换行符和空格检查", "", true, false},
          {"action_para_repeat", "25/31单整单参数代号重复性检查", "", true, false},
          {"action_formula_correct", "25/31单转换公式正确性检查", "", true, false},
          {"action_luhao", "31单路号与参数名一致性检查", "", true, false}}},
        {"menu", "视图",
         {{"action_clear", "清空屏幕", "Ctrl+R", false, true}, sep,
          {"action_next_finding", "下一个问题", "F8", false, false},
          {"action_previous_finding", "上一个问题", "Shift+F8", false, false},
          {"action_filter_findings", "筛选问题", "Ctrl+F", false, false},
          {"action_new_only", "只显示新问题", "", true, false, false}, sep,
          {"action_set_font", "设置字体", "Alt+F", false, true},
          {"action_set_color", "设置颜色", "Alt+C", false, true}, sep,
          {"action_wrap_lines", "自动换行", "", true, false, false},
          {"action_show_toolbar", "显示工具栏", "Ctrl+T", true, false}}},
        {"menu_2", "导出",
         {{"action_export_ccsds_payload", "导出31单CCSDS和载荷源包信息", "", false, false},
          {"action_31_pack_pagenum", "导出31单所属包对应页码信息", "", false, false},
          {"action_27_page_num", "导出27单注入代号页码信息", "", false, false}}},
        {"menu_3", "查看",
         {{"actionmazhi", "码值", "", false, false}, {"actioncolumns", "设置每行字节数", "", false, false},
          {"action_max_bytes_to_display", "设置最大字节数", "", false, false}}},
        {"menu_help", "帮助",
         {{"action_info", "使用说明", "F1", false, false}, {"action_note", "注意事项", "F2", false, false}, sep,
          {"action_auto_upgrade", "自动检查更新", "", true, false}, {"action_upgrade", "手动检查更新", "F4", false, false},
          sep, {"action_about", "关于", "F3", false, true}}},
    };
    const QList<QAction *> bar = w->menuBar()->actions();
    // Has to stop the test on a mismatch, as the loop uses the menu bar's index to read this
    // table; the size check on each menu's entries guards the inner loop likewise.
    ASSERT_EQ(bar.size(), int(std::size(menus)));
    for (int m = 0; m < bar.size(); ++m) {
        const Menu &menu = menus[m];
        QMenu *shown = bar[m]->menu();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName(), menu.name);
        EXPECT_EQ(shown->title(), QString::fromUtf8(menu.title));
        const QList<QAction *> entries = shown->actions();
        ASSERT_EQ(entries.size(), int(menu.entries.size())) << menu.name;
        for (int i = 0; i < entries.size(); ++i) {
            const Entry &e = menu.entries[i];
            // A separator has no name or text worth comparing, so its place in the menu is the
            // whole check.
            if (QString(e.action) == "-") {
                EXPECT_TRUE(entries[i]->isSeparator()) << menu.name << " entry " << i;
                continue;
            }
            // For a submenu the object name sits on the QMenu, not on the action that opens it, so
            // the name is read one step further in.
            if (QString(e.action).startsWith("menu_")) { // a submenu
                ASSERT_NE(entries[i]->menu(), nullptr) << e.action;
                EXPECT_EQ(entries[i]->menu()->objectName(), e.action);
                EXPECT_EQ(entries[i]->text(), QString::fromUtf8(e.text));
                continue;
            }
            EXPECT_EQ(entries[i]->objectName(), e.action);
            EXPECT_EQ(entries[i]->text(), QString::fromUtf8(e.text)) << e.action;
            // An empty text makes an empty QKeySequence, so this also fails when an action gains a
            // shortcut the table does not list.
            EXPECT_EQ(entries[i]->shortcut(), QKeySequence(e.shortcut)) << e.action;
            EXPECT_EQ(entries[i]->isCheckable(), e.isSwitch) << e.action;
            if (e.isSwitch) {
                EXPECT_EQ(entries[i]->isChecked(), e.onAtStart) << e.action << " at start";
            }
            EXPECT_EQ(!entries[i]->icon().isNull(), e.hasIcon) << e.action;
        }
    }
    EXPECT_EQ(w->action("action_set_color")->toolTip(), QStringLiteral("先选中文本，再设置颜色！"));
    // A shortcut that two actions share would trigger neither.
    QStringList shortcuts;
    // Searches the whole window, so actions outside the menus are counted too.
    for (QAction *a : w->findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
            shortcuts << a->shortcut().toString();
    // The set drops repeats: if two actions both had F5, the list would be one longer than the
    // set.
    EXPECT_EQ(QSet<QString>(shortcuts.begin(), shortcuts.end()).size(), shortcuts.size()) << shortcuts.join(' ').toStdString();

    QStringList toolBar;
    for (QAction *a : w->toolBar()->actions())
        toolBar << (a->isSeparator() ? "-" : a->objectName());
    // The tool bar is flattened to names with "-" for separators, so one comparison covers
    // content, order and grouping.
    EXPECT_EQ(toolBar, QStringList({"action_open_file", "action_open_dir", "-", "action_check", "-",
                                    "action_save_result", "action_clear", "-", "action_set_font",
                                    "action_set_color"}));
    EXPECT_EQ(w->toolBar()->objectName(), "toolBar");
    EXPECT_EQ(w->toolBar()->windowTitle(), "toolBar");
    EXPECT_EQ(w->toolBarArea(w->toolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(w->toolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    EXPECT_EQ(w->windowTitle(), "Tabrix");
    EXPECT_EQ(w->size(), QSize(841, 595));
    EXPECT_FALSE(w->windowIcon().isNull());
    ReportPane *pane = w->pane();
    EXPECT_EQ(pane->objectName(), "textBrowser_output");
    EXPECT_EQ(pane->placeholderText(), placeholderText());
    EXPECT_EQ(pane->styleSheet(),
              "QPlainTextEdit { background: url(:/assets/vema-ids.png); color: white;}");
    EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(pane->isReadOnly());
    EXPECT_EQ(w->menuBar()->objectName(), "menubar");
    EXPECT_EQ(w->statusBar()->objectName(), "statusbar");
    // Only the ending is fixed here; the words before it are left open.
    EXPECT_TRUE(w->statusBar()->currentMessage().endsWith(" --- VEMA"));
}

TEST(MainWindow, ChoosingAFolderOrAWorkbook)
{
    // One answer to one of the two open dialogs, and all that should follow from it. For a
    // cancelled dialog the location given here is not used, since the test compares with the
    // location held before.
    struct Case {
        const char *what;
        bool folder;
        QString answer;          // "" cancels
        QString line;            // the report line as shown
        QString location;        // last_open_file_location afterwards
        bool settingsWritten;
    };
    const QString wb = samplesFolder() + QStringLiteral("/25单_XX载荷平台遥测参数.xls");
    // Choosing a folder remembers its parent, so the next dialog shows the folder among its
    // neighbours; choosing a workbook remembers the workbook's own path.
    const QString parent = QFileInfo(samplesFolder()).absolutePath();
    // The path shows in the system's spelling; the settings keep Qt's.
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    const Case cases[] = {
        {"a folder", true, samplesFolder(), QStringLiteral("选择文件夹成功，当前检查路径： ") + shown(samplesFolder()), parent,
         true},
        {"no folder", true, "", QStringLiteral("您尚未选择待检查文件夹"), ".", false},
        {"a workbook", false, wb, QStringLiteral("选择文件成功，当前检查文件： ") + shown(wb), wb, true},
        {"no workbook", false, "", QStringLiteral("您尚未选择待检查文件"), ".", false},
    };
    for (const Case &c : cases) {
        const test::WorkingFolder folder;
        test::TestWindow w;
        // A path chosen before is forgotten by a cancelled dialog.
        w->action("action_open_dir")->setEnabled(true);
        // Both answers are set, so the row's command finds its own whichever dialog it opens. This
        // first choice gives the window a path that the second one must replace or forget.
        w.dialogs->directory = w.dialogs->openFile = "/before";
        (c.folder ? w->action("action_open_dir") : w->action("action_open_file"))->trigger();
        w.dialogs->directory = w.dialogs->openFile = c.answer;
        // Removes the line reporting the first choice, so that exactly one line is expected
        // afterwards.
        w->pane()->clearPane();
        // The first choice may have written the settings; with the file gone, its presence later
        // shows that the second choice wrote it.
        QFile::remove(folder.path() + "/conf/settings.json");
        // Taken between the two choices: a cancelled dialog must leave this as it is, although it
        // empties the chosen path.
        const QString locationBefore = w->last_open_file_location();
        (c.folder ? w->action("action_open_dir") : w->action("action_open_file"))->trigger();

        // With an empty answer this expects an empty path, so "/before" must not survive the
        // cancelled dialog.
        EXPECT_EQ(w->ids_dir(), shown(c.answer)) << c.what;
        EXPECT_EQ(w->statusBar()->currentMessage(), shown(c.answer)) << c.what;
        EXPECT_EQ(w.paneLines(), QStringList{c.line}) << c.what;
        EXPECT_EQ(w->last_open_file_location(), c.answer.isEmpty() ? locationBefore : c.location) << c.what;
        // A missing file reads as empty, which is how the cancelled rows show that nothing was
        // saved.
        EXPECT_EQ(!folder.read("conf/settings.json").isEmpty(), c.settingsWritten) << c.what;
        const auto &asked = w.dialogs->asked.back();
        EXPECT_EQ(asked.title, c.folder ? QStringLiteral("打开一个IDS导出的EXCEL文件夹") : QStringLiteral("打开一个IDS导出的EXCEL文件"));
        if (!c.folder) {
            EXPECT_EQ(asked.filters, QStringLiteral("EXCEL文件(*.xls)"));
        }
    }
}

TEST(MainWindow, DialogsStartAtTheLastLocationOrHereWhenItIsGone)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    // The first trigger stores the location and the second shows where the next dialog starts, so
    // the last question asked is the one to read.
    w.dialogs->directory = samplesFolder();
    w->action("action_open_dir")->trigger();
    w->action("action_open_dir")->trigger();
    EXPECT_EQ(w.dialogs->asked.back().start, QDir::toNativeSeparators(QFileInfo(samplesFolder()).absolutePath()));
    // The file is never created, so the remembered location points at nothing and the dialog falls
    // back on ".".
    w.dialogs->openFile = folder.path() + "/gone.xls"; // chosen, then gone
    w->action("action_open_file")->trigger();
    w->action("action_open_file")->trigger();
    EXPECT_EQ(w.dialogs->asked.back().start, ".");
}

TEST(MainWindow, ACheckRunShowsEveryLineInOrder)
{
    const test::WorkingFolder folder;
    struct Case {
        const char *what;
        QString path;
    };
    // All rows go through the folder command, as the scripted dialog hands back whatever path it
    // is given; the empty one is a cancelled dialog.
    const Case cases[] = {
        {"the sample folder", samplesFolder()},
        {"one workbook", samplesFolder() + QStringLiteral("/25单_XX载荷平台遥测参数.xls")},
        {"no path chosen", ""},
    };
    for (const Case &c : cases) {
        test::TestWindow w;
        w.dialogs->directory = c.path;
        w->action("action_open_dir")->trigger();
        w->action("action_check")->trigger();
        ASSERT_TRUE(w.finishRun()) << c.what;
        // The whole text is compared, so the line that reported the chosen folder must have gone:
        // a run starts with an empty pane.
        EXPECT_EQ(w.paneText(), expectedPane(c.path)) << c.what;
    }
    // Here no path command was ever used, unlike the cancelled dialog above. The two lines are
    // written out instead of calculated, which pins their wording.
    test::TestWindow w;
    w->action("action_check")->trigger();
    ASSERT_TRUE(w.finishRun());
    EXPECT_EQ(w.paneLines(),
              QStringList({QStringLiteral("正在玩命扫描IDS导出的EXCEL文件，稍等一下哦，马上完成了..."),
                           QStringLiteral("请确定是否正确打开文件或文件夹，您可在主界面最下面查看当前路径是否为空！！！")}));
}

TEST(MainWindow, SwitchesAndTheMaximumLengthMakeTheScope)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    // Both switches are on at the start, so one trigger each turns them off.
    w->action("action_formula_correct")->trigger();
    w->action("action_caption")->trigger();
    w.dialogs->integerAnswer = 12;
    w->action("action_set_max_caption_len")->trigger();
    const auto &asked = w.dialogs->asked.back();
    EXPECT_EQ(asked.title, QStringLiteral("最大字数"));
    EXPECT_EQ(asked.label, QStringLiteral("设置27.2单参数说明最大字数"));
    // The dialog has to open with the current maximum, which is 1000 until the answer 12 replaces
    // it.
    EXPECT_EQ(asked.value, 1000);
    EXPECT_EQ(asked.min, -2147483647);
    EXPECT_EQ(asked.max, 2147483647);
    Scope expected;
    expected.formula_correct = false;
    expected.caption = false;
    expected.max_cap_len = 12;
    const Scope &s = w->scope();
    // Compares field by field through tuples of references. A field added to Scope is checked only
    // once it is added to both sides.
    EXPECT_EQ(std::tie(s.luhao, s.formula, s.func_iden, s.para_repeat, s.event_serial, s.formula_correct, s.caption,
                       s.max_cap_len),
              std::tie(expected.luhao, expected.formula, expected.func_iden, expected.para_repeat,
                       expected.event_serial, expected.formula_correct, expected.caption, expected.max_cap_len));
    // The switch is in the settings file right after the trigger, without the window being closed.
    EXPECT_NE(folder.read("conf/settings.json").indexOf("\"caption\": false"), -1);
}

TEST(MainWindow, F5TwiceShowsOneWholeRunAndNothingOfTheFirst)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    w.dialogs->directory = samplesFolder();
    w->action("action_open_dir")->trigger();
    // No wait stands between the presses, so the second run is asked for while the first may still
    // be working.
    for (int press = 0; press < 2; ++press)
        w->action("action_check")->trigger();
    ASSERT_TRUE(w.finishRun());
    // Let the first run end too, and anything it still wrote arrive.
    QTest::qWait(200);
    // An exact comparison: one leftover line of the first run, before, between or after those of
    // the second, makes it fail.
    EXPECT_EQ(w.paneText(), expectedPane(samplesFolder()));
}

TEST(MainWindow, SavingTheResultsWritesThePaneThenTwoLines)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    // The entities must be shown as < and >, and the fourth value of the place, row 3, is read
    // back at the end to see that saving and clicking leave it alone.
    w->pane()->appendNow("结果 &lt;1&gt;", Place{"/a.xls", "s", 0, 3, 1});
    w->pane()->appendNow("\n", Place{});
    // Taken before saving, because saving adds two lines to the pane that must not be in the file.
    const QString before = w.paneText();
    const QString target = folder.path() + "/out/结果.txt";
    // Saving does not make folders, as the failing case further down shows, so this one has to
    // exist first.
    QDir().mkpath(folder.path() + "/out");
    w.dialogs->saveFile = target;
    w->action("action_save_result")->trigger();

    // In the system's text form: local 8-bit on Linux, UTF-8 with a byte
    // order mark (and CR LF) on Windows.
    QFile saved(target);
    // Text mode turns CR LF into a plain line feed on Windows, so the comparison holds on both
    // systems.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(saved.readAll(), platform::saved_text_bytes(before)) << "places leave the saved text alone";
    const QStringList lines = w.paneLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("VEMA提醒您，请在下面的文件中查看保存的检查结果。"));
    EXPECT_EQ(lines[2], QStringLiteral("文件路径: ") + QDir::toNativeSeparators(target));
    EXPECT_EQ(w->last_open_file_location(), folder.path() + "/out");
    // The closing brace in the searched text also requires this path to be the last value in the
    // file.
    EXPECT_NE(folder.read("conf/settings.json").indexOf("/out\"}"), -1);
    EXPECT_EQ(w.dialogs->asked.back().title, QStringLiteral("保存检查结果，请在文件名中输入保存结果文件名"));
    EXPECT_EQ(w.dialogs->asked.back().filters, QStringLiteral("文本文件(*.txt)"));

    // Clicking the link opens the file and leaves every line in place.
    const QString shownBefore = w.paneText();
    // Finds the link by the path it shows, which is in the system's spelling, while the URL opened
    // is built from Qt's spelling.
    QTextCursor link = w->pane()->document()->find(QDir::toNativeSeparators(target));
    ASSERT_FALSE(link.isNull());
    // The pane does not wrap lines, so a long path needs a wide window for the link to be within
    // reach of the click.
    w->resize(1600, 600);
    w->show();
    // Lets the show and resize events run; positions read before the layout has settled could be
    // wrong.
    QTest::qWait(20);
    w->pane()->setTextCursor(link);
    w->pane()->ensureCursorVisible();
    // Steps two characters into the link, so the click lands inside its text and not on its edge.
    // The pane holds its own copy of the cursor, so its selection is not moved.
    link.setPosition(link.selectionStart() + 2);
    const QPoint at = w->pane()->cursorRect(link).center();
    // Sent to the viewport because cursorRect() is given in the viewport's coordinates.
    QTest::mouseClick(w->pane()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(w.dialogs->opened.size(), 1u);
    EXPECT_EQ(w.dialogs->opened[0], QUrl::fromLocalFile(target));
    EXPECT_EQ(w.paneText(), shownBefore);
    EXPECT_EQ(w->pane()->placeOfBlock(0).row, 3) << "places stay too";

    // A file that cannot be written: the failure line and why, instead of
    // the two.
    w->pane()->clearPane();
    // The folder "missing" does not exist, so the file cannot be created.
    w.dialogs->saveFile = folder.path() + "/missing/x.txt";
    w->action("action_save_result")->trigger();
    const QStringList failed = w.paneLines();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0], QStringLiteral("保存结果失败，请重新尝试！或者直接拷贝粘贴。"));
    EXPECT_TRUE(failed[1].contains(QStringLiteral("x.txt"))) << failed[1].toStdString();
    // The location follows the chosen name even when the save fails, so the next dialog starts
    // from it.
    EXPECT_EQ(w->last_open_file_location(), folder.path() + "/missing");

    // Cancelled: nothing.
    w->pane()->clearPane();
    w.dialogs->saveFile = "";
    w->action("action_save_result")->trigger();
    EXPECT_TRUE(w.paneText().isEmpty());
}

TEST(MainWindow, SavingTheResultsOverALinkReplacesTheLinkNotItsTarget)
{
    // Without the right to make links the case cannot be set up, so it is skipped instead of
    // failing.
    if (!test::canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here (Windows needs the privilege or developer mode)";
    const test::WorkingFolder folder;
    test::TestWindow w;
    w->pane()->appendNow("结果", Place{});
    const QString workbook = folder.path() + "/ids.xls";
    {
        // The inner block closes the file, which puts its bytes on disk before the link to it is
        // used.
        QFile f(workbook);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the workbook");
    }
    const QString target = folder.path() + "/结果.txt";
    // The link bears the result's name and leads to the workbook: a save that opened the name and
    // wrote through it would overwrite the workbook.
    ASSERT_TRUE(test::makeSymbolicLink(workbook, target));
    w.dialogs->saveFile = target;
    w->action("action_save_result")->trigger();
    // The name must now be a plain file of its own, holding the result, with the workbook's bytes
    // unchanged.
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Trimming takes off the line end, which differs between systems.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).trimmed(), QStringLiteral("结果"));
    QFile kept(workbook);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the workbook");
    // Nothing of the write is left beside the file.
    EXPECT_EQ(QDir(folder.path()).entryList({".tabrix-partial-*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

TEST(MainWindow, LinksOpenWithTheDesktop)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    struct Case {
        const char *link;
        QUrl opened;
    };
    // A web address passes unchanged, and a path without a scheme becomes a file URL.
    // "D:/out/c.xlsx" is the awkward one, as QUrl takes the drive letter for a scheme.
    const Case cases[] = {
        {"https://example.org/r", QUrl("https://example.org/r")},
        {"file:///tmp/a.xlsx", QUrl::fromLocalFile("/tmp/a.xlsx")},
        {"/tmp/b.xlsx", QUrl::fromLocalFile("/tmp/b.xlsx")},
        {"D:/out/c.xlsx", QUrl::fromLocalFile("D:/out/c.xlsx")},
    };
    // A line to lose: following a link must not replace or clear what the pane shows.
    w->pane()->appendNow("kept", Place{});
    for (const Case &c : cases) {
        w->handle_links(QUrl(c.link));
        ASSERT_FALSE(w.dialogs->opened.empty());
        EXPECT_EQ(w.dialogs->opened.back(), c.opened) << c.link;
    }
    EXPECT_EQ(w.paneText(), "kept\n");
}

TEST(MainWindow, CodeValueViewerFromItsMenu)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    const QString dat = folder.path() + "/codes.dat";
    // Ten bytes, 00 to 99, so each byte can be recognised by its digits in the rows below.
    folder.write("codes.dat", QByteArray::fromHex("00112233445566778899"));

    // Bytes per row set before any file: not kept.
    w.dialogs->integerAnswer = 16;
    w->action("actioncolumns")->trigger();
    // The dialog answered 16, yet the value stays at 64 because no file has been chosen for it to
    // apply to.
    EXPECT_EQ(w->max_columns_len(), 64);
    EXPECT_EQ(w.dialogs->asked.back().title, QStringLiteral("每行显示字节数"));
    EXPECT_EQ(w.dialogs->asked.back().label, QStringLiteral("设置码值显示每行最大字节数"));
    EXPECT_EQ(w.dialogs->asked.back().max, 32792);

    w->pane()->appendNow("before", Place{});
    w.dialogs->openFile = dat;
    w->action("actionmazhi")->trigger();
    ASSERT_TRUE(w.finishWork());
    EXPECT_EQ(w.dialogs->asked.back().title, QStringLiteral("打开码值文件"));
    EXPECT_EQ(w.dialogs->asked.back().filters,
              QStringLiteral("二进制文件(*.dat);;二进制文件(*.bin);;其他二进制文件(*.*)"));
    EXPECT_EQ(w->statusBar()->currentMessage(), QDir::toNativeSeparators(dat));
    // The line "before" is gone, so a view replaces the pane's content. All ten bytes fit in one
    // row of 64, and the offset is shown with two digits.
    EXPECT_EQ(w.paneLines(), QStringList({"0 -> 00: 00112233445566778899", QStringLiteral("Total Bytes：10")}));

    // A new maximum waits for the next view; new bytes per row redraw.
    w.dialogs->integerAnswer = 4;
    w->action("action_max_bytes_to_display")->trigger();
    EXPECT_EQ(w.dialogs->asked.back().title, QStringLiteral("最多显示字节数"));
    EXPECT_EQ(w.dialogs->asked.back().max, 100000000);
    EXPECT_EQ(w->max_bytes_thred(), 4);
    // Still the two lines of the first view, as changing the maximum alone redraws nothing.
    EXPECT_EQ(w.paneLines().size(), 2);
    w.dialogs->integerAnswer = 3;
    w->action("actioncolumns")->trigger();
    ASSERT_TRUE(w.finishWork());
    // Ten bytes are cut to the maximum of 4 and split at 3 per row: 00 11 22 start at offset 0 and
    // 33 at offset 3. The total counts the bytes shown, not those in the file.
    EXPECT_EQ(w.paneLines(), QStringList({QStringLiteral("文件大小是10字节，超过阈值4字节，只显示前面4字节"),
                                          "0 -> 0: 001122", "1 -> 3: 33", QStringLiteral("Total Bytes：4")}));

    // The file gone before a redraw.
    QFile::remove(dat);
    // A redraw reads the file again, so with the file deleted the failure is the only line left.
    w->action("actioncolumns")->trigger();
    ASSERT_TRUE(w.finishWork());
    EXPECT_EQ(w.paneLines(), QStringList{QStringLiteral("查看码值失败！")});

    // Cancelled.
    w.dialogs->openFile = "";
    w->action("actionmazhi")->trigger();
    // Cancelling forgets the earlier file instead of keeping it, and the message is added at the
    // end of the pane.
    EXPECT_TRUE(w->dat_path().isEmpty());
    EXPECT_EQ(w.paneLines().last(), QStringLiteral("您尚未选择待检查文件"));
    EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("文件打开失败！"));
}

TEST(MainWindow, HelpBoxesShowTheirTexts)
{
    const test::WorkingFolder folder; // the pictures are built in
    test::TestWindow w;
    struct Case {
        const char *action, *title;
        QMessageBox::Icon icon;
        QString text;
    };
    const Case cases[] = {
        {"action_info", "使用说明", QMessageBox::NoIcon, usageText()},
        {"action_note", "注意事项", QMessageBox::Information, notesText()},
        {"action_about", "关于", QMessageBox::NoIcon, aboutText()},
    };
    for (const Case &c : cases) {
        // Filled by the timer while the box is open and compared after it has closed. The starting
        // values match no row, so a box that never appears makes the checks fail.
        QString title, text;
        int icon = -1;
        bool hasWindowIcon = false;
        // Has to be set before the action is triggered: the trigger blocks until the box closes,
        // and the timer fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            hasWindowIcon = !box->windowIcon().isNull();
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            // Closes the box; without this the trigger below would never return.
            box->accept();
        });
        w->action(c.action)->trigger(); // returns when the box is closed
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(text, c.text) << c.action;
        EXPECT_EQ(icon, c.icon) << c.action;
        EXPECT_TRUE(hasWindowIcon) << c.action;
    }

    const QString usage = usageText();
    EXPECT_TRUE(usage.startsWith('\n'));
    EXPECT_TRUE(usage.endsWith("\n    "));
    // Counting the line breaks notices a line lost from or added to the text without repeating all
    // of it here.
    EXPECT_EQ(usage.count('\n'), 25);
    EXPECT_EQ(notesText().count('\n'), 6);
    EXPECT_TRUE(notesText().contains(QStringLiteral("允许填充\"/\"；")));

    // Blank lines part the text into five blocks, and the checks below rely on their order.
    const QStringList about = aboutText().split("\n\n");
    ASSERT_EQ(about.size(), 5);
    EXPECT_EQ(about[0], "Tabrix 7.05");
    EXPECT_EQ(about[1], QStringLiteral("Powered by Qt ") + qVersion());
    EXPECT_TRUE(about[2].startsWith("Current System Runtime Version: \nsystem='"));
    // Drops the heading, which is the block's first line, and splits the rest into its
    // "name=value" fields.
    const QStringList fields = about[2].section('\n', 1).split(", ");
    ASSERT_GE(fields.size(), 6);
    const char *const names[] = {"system=", "node=", "release=", "version=", "machine="};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fields[i].startsWith(names[i])) << fields[i].toStdString();
    // Searched for in the whole block, so it need not be exactly the sixth field.
    EXPECT_TRUE(about[2].contains(", processor="));
}

TEST(MainWindow, HoveringShowsTheChosenPathInsteadOfClearingTheStatusBar)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    w.dialogs->directory = samplesFolder();
    w->action("action_open_dir")->trigger();
    // Puts another text in the bar first, so the path found afterwards can only have come from the
    // hover event.
    w->statusBar()->showMessage("motto");
    // An empty tip is what Qt sends when the pointer meets something without one; its usual
    // handling would blank the status bar.
    QStatusTipEvent hover{QString()};
    QApplication::sendEvent(w.window.get(), &hover);
    EXPECT_EQ(w->statusBar()->currentMessage(), QDir::toNativeSeparators(samplesFolder()));
}

TEST(MainWindow, ClearEmptiesThePaneAndTheToolBarFollowsItsSwitch)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    // The tool bar checks need a shown window, since a child of a hidden one never counts as
    // visible.
    w->show();
    w->pane()->appendNow("x", Place{});
    w->action("action_clear")->trigger();
    EXPECT_TRUE(w->pane()->document()->isEmpty());
    w->action("action_show_toolbar")->trigger();
    EXPECT_FALSE(w->toolBar()->isVisible());
    w->action("action_show_toolbar")->trigger();
    EXPECT_TRUE(w->toolBar()->isVisible());

    w.dialogs->fontAnswer = QFont("DejaVu Sans", 17);
    w->action("action_set_font")->trigger();
    EXPECT_EQ(w->pane()->font().pointSize(), 17);

    // A colour goes to the selected text only; a cancelled dialog changes nothing.
    w->pane()->appendNow("abc", Place{});
    QTextCursor selection(w->pane()->document());
    // Selects from position 1 to 2, which is the "b" of "abc"; the pane was cleared above, so the
    // line starts at position 0.
    selection.setPosition(1);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    w->pane()->setTextCursor(selection);
    w.dialogs->colorAnswer = QColor(Qt::red);
    w->action("action_set_color")->trigger();
    // An invalid colour is how the dialog reports that it was cancelled; the red given before must
    // stay.
    w.dialogs->colorAnswer = QColor();
    w->action("action_set_color")->trigger();
    // The format belongs to the character before the position, so 2 reads the "b" and 1 reads the
    // "a".
    const auto colourAt = [&](int position) {
        QTextCursor c(w->pane()->document());
        c.setPosition(position);
        return c.charFormat().foreground().color();
    };
    EXPECT_EQ(colourAt(2), QColor(Qt::red)) << "the selected character";
    EXPECT_NE(colourAt(1), QColor(Qt::red)) << "the one before it";
    EXPECT_EQ(w.paneText(), "abc\n");
}

TEST(MainWindow, LongWorkKeepsConflictingCommandsOffUntilItEnds)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    // Written before the command runs, as the worker reads it; the 100 bytes come back as the
    // total in the last line.
    folder.write("codes.dat", QByteArray(100, 'x'));
    w.dialogs->openFile = folder.path() + "/codes.dat";
    const char *const conflicting[] = {"action_check", "action_compare_versions", "action_clear", "action_open_dir",
                                       "action_save_result", "actionmazhi", "action_export_ccsds_payload",
                                       "action_upgrade"};
    // The work runs on a worker: the command returns at once, with the
    // conflicting commands off until the work has ended.
    w->action("actionmazhi")->trigger();
    // Nothing waits between the trigger and these checks, so they see the window while the work is
    // still marked as going on.
    EXPECT_TRUE(w->busy());
    for (const char *name : conflicting)
        EXPECT_FALSE(w->action(name)->isEnabled()) << name;
    EXPECT_TRUE(w->action("action_exit")->isEnabled()) << "the window can always be closed";
    EXPECT_TRUE(w->action("action_info")->isEnabled());
    ASSERT_TRUE(w.finishWork());
    // The same list is checked both ways, so a command that is switched off but never back on is
    // noticed.
    for (const char *name : conflicting)
        EXPECT_TRUE(w->action(name)->isEnabled()) << name << " is back afterwards";
    EXPECT_EQ(w.paneLines().last(), QStringLiteral("Total Bytes：100"));
}
