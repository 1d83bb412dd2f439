// What the window remembers besides the settings file: the folders and
// workbooks chosen lately (文件 › 最近打开), 自动换行 and 文件变化时自动重新检查,
// in a state file of its own; and the check that runs again by itself when
// a workbook of the checked folder is saved again.
#include "platform.h"
#include "settings_file.h"
#include "test_support.h"
#include "window_state.h"
#include "window_support.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

// The paths the 最近打开 menu offers, in its order.
QStringList offered(const MainWindow &w)
{
    // Actions whose data is empty are skipped, so the lone placeholder shown for an empty list
    // does not count as a path.
    QStringList out;
    for (QAction *a : w.recentMenu()->actions())
        if (!a->data().toString().isEmpty())
            out << a->data().toString();
    return out;
}

// Matches the whole string, so `path` must be spelled exactly as the menu stores it; the result is
// null when no entry carries it.
QAction *recentEntry(const MainWindow &w, const QString &path)
{
    for (QAction *a : w.recentMenu()->actions())
        if (a->data().toString() == path)
            return a;
    return nullptr;
}

// Sets a file's time written `seconds` from now, as a save would.
void touch(const QString &path, int seconds)
{
    // ReadWrite opens without truncating, so only the time changes and the workbook keeps its
    // bytes. A failed ASSERT here leaves just this function; the calling test goes on with the
    // failure recorded.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

} // namespace

TEST(WindowStateFile, ReadsWhatItCanAndKeepsTheListWithinItsLimit)
{
    const test::WorkingFolder folder;
    const QString path = folder.path() + "/conf/window-state.json";
    struct Case {
        const char *what;
        QByteArray text; // "" for no file
        WindowState expected;
        bool failure;
    };
    // The three flags are positional: recheck, wrap, only new. Swapping two at a call site still
    // compiles.
    const auto state = [](QStringList recent, bool recheck, bool wrap, bool onlyNew) {
        WindowState s;
        s.recent = recent;
        s.auto_recheck = recheck;
        s.wrap_lines = wrap;
        s.only_new = onlyNew;
        return s;
    };
    // A bad member costs only itself, while text that is no JSON object costs the whole state and
    // sets a failure. In the limit case ten entries go in and the first eight stay, so "9" and
    // "10" are dropped from the end.
    const Case cases[] = {
        {"no file: the defaults, silently", "", {}, false},
        {"every member", R"({"recent": ["/a", "/b.xls"], "auto_recheck": true, "wrap_lines": true, "only_new": true})",
         state({"/a", "/b.xls"}, true, true, true), false},
        {"members of the wrong kind keep their defaults, unknown ones are ignored",
         R"({"recent": "/a", "auto_recheck": 1, "wrap_lines": true, "zoom": 3})", state({}, false, true, false), false},
        {"entries that are no text, empty or repeated are left out",
         R"({"recent": ["/a", 7, "", "/a", "/b"]})", state({"/a", "/b"}, false, false, false), false},
        {"no more than eight entries", R"({"recent": ["1","2","3","4","5","6","7","8","9","10"]})",
         state({"1", "2", "3", "4", "5", "6", "7", "8"}, false, false, false), false},
        {"not JSON: the defaults and one line", "{\"recent\": [", {}, true},
        {"JSON but no object", "[1, 2]", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the file of the preceding case would still be there for a case that writes
        // none.
        QFile::remove(path);
        if (!c.text.isEmpty())
            folder.write("conf/window-state.json", c.text);
        const WindowStateLoad loaded = loadWindowState(path);
        EXPECT_EQ(loaded.state, c.expected);
        EXPECT_EQ(!loaded.failure.isEmpty(), c.failure) << loaded.failure.toStdString();
    }

    // What is written reads back the same.
    const WindowState written = state({QStringLiteral("/数据/ids"), "/b.xls"}, true, false, true);
    QString error;
    ASSERT_TRUE(saveWindowState(path, written, &error)) << error.toStdString();
    EXPECT_EQ(loadWindowState(path).state, written);
    EXPECT_EQ(QDir(folder.path() + "/conf").entryList(QDir::Files), QStringList{"window-state.json"})
        << "no temporary file is left";
}

TEST(RecentPaths, TheLastEightChosenAreOfferedAndPickingOneChoosesItAgain)
{
    // Declared before the windows, so it is destroyed after them and their state file has a folder
    // for as long as they live.
    const test::WorkingFolder folder;
    QStringList paths;
    // Nine folders and one workbook make ten different paths, two more than the list holds.
    for (int i = 0; i < 9; ++i) {
        paths << folder.path() + QStringLiteral("/ids%1").arg(i);
        QDir().mkpath(paths.last());
    }
    const QString workbook = test::sourcePath("samples/ids") + QStringLiteral("/25单_XX载荷平台遥测参数.xls");
    {
        test::TestWindow w;
        ASSERT_EQ(w->recentMenu()->actions().size(), 1);
        EXPECT_FALSE(w->recentMenu()->actions().first()->isEnabled()) << "an empty list says so";

        for (const QString &p : paths) {
            w.dialogs->directory = p;
            w->action("action_open_dir")->trigger();
        }
        w.dialogs->openFile = workbook;
        w->action("action_open_file")->trigger();
        w.dialogs->directory = paths[3]; // chosen again: it moves to the top
        w->action("action_open_dir")->trigger();
        // After the nine folders the list is 8 down to 1, 0 having dropped out. The workbook goes
        // on top and pushes out 1. Folder 3 then moves up from within the list, so nothing more is
        // lost and 2 stays last.
        const QStringList expected{paths[3], workbook, paths[8], paths[7], paths[6], paths[5], paths[4], paths[2]};
        EXPECT_EQ(offered(*w.window), expected);

        // Picking an entry chooses it as the dialog would have.
        struct Pick {
            QString path;
            QString line;
        };
        const Pick picks[] = {
            {workbook, QStringLiteral("选择文件成功，当前检查文件： ") + platform::native_path(workbook)},
            {paths[5], QStringLiteral("选择文件夹成功，当前检查路径： ") + platform::native_path(paths[5])},
        };
        // The two picks change the order again: first the workbook leads, then folder 5, which the
        // second window below expects on top. The pane is cleared each time so that it holds just
        // the line of this pick.
        for (const Pick &p : picks) {
            w->pane()->clearPane();
            QAction *entry = recentEntry(*w.window, p.path);
            ASSERT_NE(entry, nullptr);
            entry->trigger();
            EXPECT_EQ(w->ids_dir(), platform::native_path(p.path));
            EXPECT_EQ(w.paneLines(), QStringList{p.line});
            EXPECT_EQ(offered(*w.window).first(), p.path);
        }
        // The settings file keeps exactly its format; the list is in a file
        // of its own beside it.
        EXPECT_EQ(folder.read("conf/settings.json"), settingsFileText(w->currentSettings()));
        EXPECT_TRUE(folder.read("conf/window-state.json").contains("ids5"));
    }

    // The next start offers the same list, and no path is chosen yet.
    test::TestWindow again;
    EXPECT_TRUE(again->ids_dir().isEmpty());
    const QStringList remembered = offered(*again.window);
    ASSERT_EQ(remembered.size(), 8);
    EXPECT_EQ(remembered.first(), paths[5]);

    // A folder that is gone is said so and leaves the list.
    QDir(paths[3]).removeRecursively();
    again->pane()->clearPane();
    recentEntry(*again.window, paths[3])->trigger();
    EXPECT_EQ(again.paneLines(), QStringList{QStringLiteral("最近打开的路径已不存在：") + QDir::toNativeSeparators(paths[3])});
    EXPECT_TRUE(again->ids_dir().isEmpty());
    EXPECT_FALSE(offered(*again.window).contains(paths[3]));

    // 清除列表 empties it.
    again->findChild<QAction *>("action_clear_recent")->trigger();
    EXPECT_TRUE(offered(*again.window).isEmpty());
    // Read from the file while the window is still open: clearing is saved at once and does not
    // wait for the close.
    EXPECT_TRUE(loadWindowState(again->windowStateFile()).state.recent.isEmpty());
}

TEST(WindowSwitches, WrapAndAutoRecheckAreOffAtFirstAndRemembered)
{
    const test::WorkingFolder folder;
    {
        // The inner scope closes this window before the next one starts, which stands for a
        // restart of the program.
        test::TestWindow w;
        EXPECT_EQ(w->pane()->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_FALSE(w->action("action_auto_recheck")->isChecked());
        w->action("action_wrap_lines")->trigger();
        EXPECT_EQ(w->pane()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        w->action("action_auto_recheck")->trigger();
    }
    test::TestWindow w;
    EXPECT_EQ(w->pane()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(w->action("action_auto_recheck")->isChecked());
    // The switch was remembered as on, so this trigger turns it off, and the file must say so
    // before the window closes.
    w->action("action_wrap_lines")->trigger();
    EXPECT_EQ(w->pane()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(loadWindowState(w->windowStateFile()).state.wrap_lines);

    // A damaged state file is said in one line; the window starts as new.
    folder.write("conf/window-state.json", "{nope");
    test::TestWindow damaged;
    EXPECT_EQ(damaged.paneLines().size(), 1);
    EXPECT_TRUE(damaged.paneLines().value(0).startsWith(QStringLiteral("窗口状态文件"))) << damaged.paneText().toStdString();
    EXPECT_EQ(damaged->pane()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(AutoRecheck, AWorkbookSavedAgainRunsTheCheckOnceASecondLater)
{
    const test::WorkingFolder folder;
    const QString ids = folder.path() + "/ids";
    QDir().mkpath(ids);
    // Works on copies, since the cases below change, remove and rename the workbook.
    for (const char *name : {"25单_XX载荷平台遥测参数.xls", "27.1单_XX载荷指令格式.xls"})
        ASSERT_TRUE(QFile::copy(test::sourcePath("samples/ids/") + QString::fromUtf8(name), ids + "/" + QString::fromUtf8(name)));
    const QString workbook = ids + QStringLiteral("/25单_XX载荷平台遥测参数.xls");

    test::TestWindow w;
    w.dialogs->directory = ids;
    w->action("action_open_dir")->trigger();
    w->action("action_auto_recheck")->trigger();
    // One check is started by hand and finished first, so that its own generation is not counted
    // as a re-check in the first case.
    w->action("action_check")->trigger();
    ASSERT_TRUE(w.finishRun());

    // Every run starts a new generation of the pane's writes.
    const auto runs = [&] { return w->pane()->queue()->generation(); };
    // Long enough for a re-check to have started if one were coming.
    const int settle = MainWindow::kRecheckDelayMs + 1500;
    struct Case {
        const char *what;
        std::function<void()> change;
        quint64 newRuns;
    };
    // Shared by the cases through their captures and raised before each use: the first touch is 20
    // seconds ahead, the next 30, then 40. No touch repeats an earlier time, so each one is a real
    // change.
    int seconds = 10;
    // The cases share one window and one folder and depend on their order: the in-place write must
    // follow the rename, and the case that turns the switch off must be last.
    const Case cases[] = {
        {"a workbook written again", [&] { touch(workbook, seconds += 10); }, 1},
        {"two saves in quick succession make one run",
         [&] {
             touch(workbook, seconds += 10);
             // Waits with the event loop running, so the window can notice the first save before
             // the second comes; both must still end in a single run.
             QTest::qWait(200);
             touch(workbook, seconds += 10);
         },
         1},
        {"a workbook saved under another name and renamed into place",
         [&] {
             // The workbook's name is missing for a moment between the remove and the rename. The
             // case after this one then shows that the file now under that name is still followed.
             ASSERT_TRUE(QFile::copy(workbook, ids + "/~tmp"));
             touch(ids + "/~tmp", seconds += 10);
             ASSERT_TRUE(QFile::remove(workbook));
             ASSERT_TRUE(QFile::rename(ids + "/~tmp", workbook));
         },
         1},
        {"and written in place after that", [&] { touch(workbook, seconds += 10); }, 1},
        {"another file of the folder is no workbook", [&] { folder.write("ids/notes.txt", "x"); }, 0},
        {"with the switch off nothing runs",
         [&] {
             // The action toggles; it was turned on before the first check, so this trigger turns
             // it off.
             w->action("action_auto_recheck")->trigger();
             touch(workbook, seconds += 10);
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 before = runs();
        c.change();
        // Keeps handling events while it waits, which a plain sleep would not, so timers and file
        // notifications get through. The cases expecting 0 need the full wait too, or a late run
        // would go unseen.
        QTest::qWait(settle);
        ASSERT_TRUE(w.finishRun());
        EXPECT_EQ(runs() - before, c.newRuns);
    }
}
