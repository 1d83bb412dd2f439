// The settings file: its exact bytes, when the window rewrites it, how a
// damaged file is loaded, and a file that cannot be written.
#include "settings_file.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

// Text expected for a default-constructed Settings, and the base from which the tests below derive
// their other expected files. The comparisons are byte for byte, so member order and the single
// space after each colon and comma count. The location stands last, which lets a test swap it by
// replacing the tail ".\"} together with its opening quote.
const char kAllOn[] = "{\"luhao\": true, \"formula\": true, \"formula_correct\": true, \"func_iden\": true, "
                      "\"para_repeat\": true, \"show_toolbar\": true, \"auto_upgrade\": true, \"event_serial\": true, "
                      "\"caption\": true, \"last_open_file_location\": \".\"}";

// The file text with one member set to false.
QByteArray withOff(const char *member)
{
    // Both quotes around the name belong to the search text: "formula": true is found once, while
    // "formula_correct": true stays as it is because its name goes on where the closing quote
    // would be. A name that is not in the text changes nothing, so callers must spell members as
    // the file does.
    QByteArray text(kAllOn);
    text.replace(QByteArray("\"") + member + "\": true", QByteArray("\"") + member + "\": false");
    return text;
}

} // namespace

TEST(SettingsFile, BytesAreOneAsciiLineInTheFixedOrder)
{
    struct Case {
        const char *what;
        Settings settings;
        QByteArray expected;
    };
    Settings someOff;
    someOff.formula = false;
    someOff.auto_upgrade = false;
    someOff.last_open_file_location = "D:/ids";
    Settings chinese;
    chinese.last_open_file_location = QStringLiteral("/数据/ids");
    Settings awkward;
    awkward.last_open_file_location = QStringLiteral("a\"b\\c\td\x01/e");
    Settings beyondBmp;
    // These four UTF-8 bytes are U+1F600, which QString holds as two UTF-16 units. Taking off
    // 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give
    // de00, the pair of escapes expected below.
    beyondBmp.last_open_file_location = QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"defaults", Settings{}, kAllOn},
        {"switches off and a Windows path", someOff,
         "{\"luhao\": true, \"formula\": false, \"formula_correct\": true, \"func_iden\": true, "
         "\"para_repeat\": true, \"show_toolbar\": true, \"auto_upgrade\": false, \"event_serial\": true, "
         "\"caption\": true, \"last_open_file_location\": \"D:/ids\"}"},
        {"non-ASCII as lower-case \\u escapes", chinese, QByteArray(kAllOn).replace("\".\"}", "\"/\\u6570\\u636e/ids\"}")},
        {"quotes, backslashes and control characters escaped, slash not", awkward,
         QByteArray(kAllOn).replace("\".\"}", "\"a\\\"b\\\\c\\td\\u0001/e\"}")},
        {"a character beyond the BMP as two escapes", beyondBmp,
         QByteArray(kAllOn).replace("\".\"}", "\"\\ud83d\\ude00\"}")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(settingsFileText(c.settings), c.expected) << c.what;
}

// A file the program wrote reads back to the same settings and is written
// again byte for byte, whichever switches are off.
TEST(SettingsFile, AWrittenFileRoundTripsByteForByte)
{
    const char *const members[] = {"luhao",        "formula",      "formula_correct", "func_iden", "para_repeat",
                                   "show_toolbar", "auto_upgrade", "event_serial",    "caption"};
    QList<QByteArray> files{kAllOn, QByteArray(kAllOn).replace("\".\"}", "\"/\\u6570\\u636e/ids\"}")};
    for (const char *member : members)
        files.append(withOff(member));
    QByteArray allOff(kAllOn);
    // Replaces each occurrence of the word, which turns off the nine switches at once; the
    // location "." does not contain it and stays.
    allOff.replace("true", "false");
    files.append(allOff);
    for (const QByteArray &file : files) {
        // A new folder for each text, removed at the end of the pass, so no file is left over from
        // the one before.
        const QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes QFile's buffer; without it loadSettings, which opens the path on its
        // own, could find an incomplete file.
        out.close();
        const SettingsLoad loaded = loadSettings(path);
        EXPECT_TRUE(loaded.failure.isEmpty()) << file.toStdString();
        EXPECT_EQ(settingsFileText(loaded.settings), file);
    }
}

TEST(SettingsFile, EveryToggleRewritesAllTenMembers)
{
    struct Case {
        const char *action;
        const char *member;
    };
    const Case cases[] = {
        {"action_luhao", "luhao"},           {"action_formula", "formula"},
        {"action_formula_correct", "formula_correct"}, {"action_func_iden", "func_iden"},
        {"action_para_repeat", "para_repeat"}, {"action_show_toolbar", "show_toolbar"},
        {"action_auto_upgrade", "auto_upgrade"}, {"action_event_serial", "event_serial"},
        {"action_caption", "caption"},
    };
    for (const Case &c : cases) {
        // Declared before the window and so destroyed after it: the folder outlives the window
        // that writes into it.
        const test::WorkingFolder folder;
        test::TestWindow w;
        EXPECT_TRUE(folder.read("conf/settings.json").isEmpty()) << "nothing is written at start";
        w->action(c.action)->trigger(); // the folder conf is created on the way
        EXPECT_EQ(folder.read("conf/settings.json"), withOff(c.member)) << c.action;
        // A second trigger flips the switch back, so the file must return to the default text
        // exactly, not just gain a changed member.
        w->action(c.action)->trigger();
        EXPECT_EQ(folder.read("conf/settings.json"), QByteArray(kAllOn)) << c.action;
    }
}

TEST(SettingsFile, ASavedFileIsLoadedAtTheNextStart)
{
    const test::WorkingFolder folder;
    {
        // The inner block destroys this window before the second one is built, so what the second
        // shows has to come from the saved file.
        test::TestWindow first;
        first->action("action_show_toolbar")->trigger();
        first->action("action_luhao")->trigger();
    }
    test::TestWindow second;
    EXPECT_FALSE(second->action("action_show_toolbar")->isChecked());
    // isVisibleTo asks whether the toolbar would show if the window did, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(second->toolBar()->isVisibleTo(second.window.get()));
    EXPECT_FALSE(second->action("action_luhao")->isChecked());
    EXPECT_FALSE(second->scope().luhao);
    EXPECT_TRUE(second->action("action_formula")->isChecked());
    EXPECT_TRUE(second.paneText().isEmpty());
}

TEST(SettingsFile, LoadingStopsAtTheFirstBadMemberWithOneLine)
{
    // Members are applied in the order auto_upgrade, show_toolbar, luhao,
    // formula, formula_correct, func_iden, para_repeat, event_serial,
    // caption, last_open_file_location.
    const QByteArray allOff =
        "{\"luhao\": false, \"formula\": false, \"formula_correct\": false, \"func_iden\": false, "
        "\"para_repeat\": false, \"show_toolbar\": false, \"auto_upgrade\": false, \"event_serial\": false, "
        "\"caption\": false, \"last_open_file_location\": \"/x\"}";
    struct Case {
        const char *what;
        QByteArray file;
        // Counted in load order, not file order. With luhao a text, auto_upgrade and show_toolbar
        // are already applied, giving 2; with formula a number, luhao is too, giving 3. The file's
        // values are the opposite of the defaults, so an applied switch can be told from an
        // untouched one.
        int appliedSwitches; // how many of the nine switches took the file's value (off)
        // The location is loaded last, so a failure at any member leaves it at the default ".",
        // even when the file holds a good "/x".
        QString location;
        bool failureLine;
    };
    const Case cases[] = {
        {"a whole file", allOff, 9, "/x", false},
        {"caption missing", QByteArray(allOff).replace("\"caption\": false, ", ""), 8, ".", true},
        {"luhao a text", QByteArray(allOff).replace("\"luhao\": false", "\"luhao\": \"no\""), 2, ".", true},
        {"formula a number", QByteArray(allOff).replace("\"formula\": false", "\"formula\": 0"), 3, ".", true},
        {"location not a text", QByteArray(allOff).replace("\"/x\"", "7"), 9, ".", true},
        {"not JSON", "{\"luhao\": false,", 0, ".", true},
        {"not an object", "[false]", 0, ".", true},
        {"empty", "", 0, ".", true},
    };
    // Must keep the load order, since the index is compared with appliedSwitches: for 2, entries 0
    // and 1 must be off and entries 2 to 8 still on.
    const char *const loadOrder[] = {"action_auto_upgrade", "action_show_toolbar", "action_luhao",
                                     "action_formula",      "action_formula_correct", "action_func_iden",
                                     "action_para_repeat",  "action_event_serial", "action_caption"};
    for (const Case &c : cases) {
        const test::WorkingFolder folder;
        // Written before the window is built, because the settings are loaded at its start.
        folder.write("conf/settings.json", c.file);
        test::TestWindow w;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(w->action(loadOrder[i])->isChecked(), i >= c.appliedSwitches) << c.what << ": " << loadOrder[i];
        EXPECT_EQ(w->last_open_file_location(), c.location) << c.what;
        EXPECT_EQ(w.paneLines().size(), c.failureLine ? 1 : 0) << c.what << ": " << w.paneText().toStdString();
        EXPECT_EQ(folder.read("conf/settings.json"), c.file) << "loading never rewrites the file";
    }
}

// The program's own files are written whole and, unlike the user's files,
// where a link of their name points: a user who keeps them elsewhere
// (linked from a folder of dot files) keeps the link.
TEST(SettingsFile, ASettingsFileKeptElsewhereByALinkStaysLinked)
{
    if (!test::canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here (Windows needs the privilege or developer mode)";
    const test::WorkingFolder folder;
    folder.write("elsewhere/settings.json", kAllOn);
    // The link is made inside conf, so that folder has to exist first.
    QDir(folder.path()).mkpath("conf");
    ASSERT_TRUE(
        test::makeSymbolicLink(folder.path() + "/elsewhere/settings.json", folder.path() + "/conf/settings.json"));
    test::TestWindow w;
    w->action("action_luhao")->trigger();
    EXPECT_TRUE(QFileInfo(folder.path() + "/conf/settings.json").isSymLink());
    EXPECT_EQ(folder.read("elsewhere/settings.json"), withOff("luhao"));
    // Hidden is included so that a leftover temporary file with a dot name would be listed too.
    EXPECT_EQ(QDir(folder.path() + "/conf").entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"})
        << "nothing of the write is left";
}

TEST(SettingsFile, AFileThatCannotBeWrittenGivesOneLineAndTheWindowGoesOn)
{
    const test::WorkingFolder folder;
    // Writing a file below settings.json makes that name a folder, so it can be opened neither for
    // reading at start nor for writing later.
    folder.write("conf/settings.json/blocker", "x"); // a folder where the file should be
    test::TestWindow w;
    ASSERT_EQ(w.paneLines().size(), 1) << "the unreadable file is reported at start";
    w->action("action_luhao")->trigger();
    // The failed load left luhao at its default, on, so one trigger turns it off.
    EXPECT_FALSE(w->scope().luhao) << "the switch still works";
    const QStringList lines = w.paneLines();
    // Stops the test here if the second line is missing, since lines[1] would then be out of
    // range.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("设置未能保存"))) << lines[1].toStdString();
}
