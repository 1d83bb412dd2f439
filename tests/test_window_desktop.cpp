// What a desktop user expects of the window beyond its menus: the same look
// from any folder, its own files in the right place, results never saved
// over a workbook, readable colours, Chinese dialogs, a tool bar that
// agrees with its switch, and paths dropped onto the window.
#include "check_window.h"
#include "chinese.h"
#include "display_colours.h"
#include "program_files.h"
#include "saved_result.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

// Drives a real window from the outside and checks the parts of it a desktop user meets. Most
// tests make an empty working folder, build a window in it, give the scripted dialogs their
// answers, trigger an action or send an event, then read the pane, the status bar and the files
// left behind. The folder has to come before the window, because the window reads
// conf/settings.json there and reports trouble with it in its pane. Tables of cases carry a text
// that names the failing row. The tests of file places and of proposed names call plain functions
// and need no window.
TEST(ProgramFiles, APortableFolderHoldsConfOtherwiseTheUsersFolders)
{
    QTemporaryDir root;
    const QString working = root.filePath("work"), program = root.filePath("bin");
    const QString config = root.filePath("config/tabrix"), cache = root.filePath("cache/tabrix");
    struct Case {
        const char *what;
        bool workingHasConf, programHasConf;
        QString settings, update, downloads;
    };
    // The first row has conf in both folders, so it also settles the order: the working folder
    // wins over the program's.
    const Case cases[] = {
        {"the working folder holds conf", true, true, working + "/conf/settings.json", working + "/conf/update.json",
         working},
        {"the program's folder holds conf", false, true, program + "/conf/settings.json",
         program + "/conf/update.json", program},
        {"an installed program", false, false, config + "/settings.json", config + "/update.json", cache},
    };
    for (const Case &c : cases) {
        // Each row starts from nothing. A conf folder left by an earlier row would otherwise
        // decide the place for "an installed program" too.
        QDir(root.path()).removeRecursively();
        // Without conf the bare folder is still made, so the lookup meets a folder that exists and
        // merely lacks conf.
        QDir().mkpath(working + (c.workingHasConf ? "/conf" : ""));
        QDir().mkpath(program + (c.programHasConf ? "/conf" : ""));
        const ProgramFiles files = locateProgramFiles(working, program, config, cache);
        EXPECT_EQ(files.settingsFile, c.settings) << c.what;
        EXPECT_EQ(files.updateSettingsFile, c.update) << c.what;
        EXPECT_EQ(files.downloadFolder, c.downloads) << c.what;
    }
}

TEST(Window, LooksTheSameFromAFolderWithoutItsPictures)
{
    const test::WorkingFolder folder; // empty: no resources/ here
    test::TestWindow w;
    EXPECT_FALSE(w->windowIcon().isNull());
    for (const char *name : {"action_open_file", "action_open_dir", "action_save_result", "action_check",
                             "action_clear", "action_set_font", "action_set_color", "action_exit", "action_about"})
        EXPECT_FALSE(w->action(name)->icon().isNull()) << name;
    // Loaded on its own because a style sheet naming a picture that cannot be loaded still holds
    // the name, so the search in the next check would not notice.
    EXPECT_FALSE(QImage(QString::fromLatin1(kBackgroundPicture)).isNull());
    EXPECT_NE(w->pane()->styleSheet().indexOf(QLatin1String(kBackgroundPicture)), -1);
}

TEST(SavingResults, ProposesATextFileAndNeverWritesAWorkbook)
{
    struct Case {
        const char *what;
        QString chosen;  // relative to the working folder
        QString written; // "" when refused
    };
    // Refusal does not depend on case or on a dot: "R.XLSX" and "resultxls" are both turned down,
    // while "out.log" keeps its own extension.
    const Case cases[] = {
        {"a text file", "out.txt", "out.txt"},
        {"no extension gets .txt", "out", "out.txt"},
        {"another extension is kept", "out.log", "out.log"},
        {"the workbook itself", "25单.xls", ""},
        {"an upper-case workbook", "R.XLSX", ""},
        {"a macro workbook", "r.xlsm", ""},
        {"a name ending in xls", "resultxls", ""},
    };
    for (const Case &c : cases) {
        const test::WorkingFolder folder;
        folder.write("25单.xls", "workbook bytes");
        test::TestWindow w;
        // The chosen workbook gives the save dialog its start: 25单.xls in this folder is proposed
        // as 25单.txt beside it.
        w->choose_path(folder.path() + "/25单.xls");
        w->pane()->appendNow("一行结果", Place{});
        w.dialogs->saveFile = folder.path() + "/" + c.chosen;
        w->action("action_save_result")->trigger();

        // The dialog starts in the workbook's folder with a text name.
        EXPECT_EQ(w.dialogs->asked.back().start, QDir::toNativeSeparators(folder.path() + "/25单.txt")) << c.what;
        // Compared in every row, so a save that goes to another name must leave the workbook's
        // bytes alone as well.
        EXPECT_EQ(folder.read("25单.xls"), "workbook bytes") << c.what;
        if (c.written.isEmpty()) {
            EXPECT_TRUE(w.paneLines().last().startsWith(QStringLiteral("检查结果不能保存为EXCEL文件"))) << c.what;
            // QDir::Files leaves folders out, so a conf folder made by the window does not disturb
            // the list; any result file would.
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"25单.xls"}) << c.what;
        } else {
            // Looks for the line inside the file instead of comparing the whole, as the saved
            // bytes differ between systems.
            EXPECT_NE(folder.read(c.written).indexOf("一行结果"), -1) << c.what;
        }
    }
}

TEST(SavingResults, TheProposedNameFollowsTheChosenPath)
{
    struct Case {
        QString idsDir, proposed;
    };
    // Only the last extension is replaced, so a.b.xls becomes a.b.txt. An empty path has no name
    // to offer and falls back on 检查结果.
    const Case cases[] = {
        {"/data/ids/31单_XX.xls", "/out/31单_XX.txt"},
        {"/data/ids/a.b.xls", "/out/a.b.txt"},
        {"", QStringLiteral("/out/检查结果.txt")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proposedResultName("/out", c.idsDir), QDir::toNativeSeparators(c.proposed))
            << c.idsDir.toStdString();
    // A chosen folder lends its own name to the result. The temporary folder's name is random, so
    // the expected name is taken from it.
    QTemporaryDir folder;
    EXPECT_EQ(proposedResultName("/out", folder.path()),
              QDir::toNativeSeparators("/out/" + QFileInfo(folder.path()).fileName() + ".txt"));
}

TEST(Legibility, EveryReportColourReadsOnThePanesBackground)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    const DisplayColours &colours = w->pane()->colours();
    // The contrast is measured against one colour, the average of the picture, and the pane must
    // have worked out the same one.
    const QColor background = averageColour(QImage(QString::fromLatin1(kBackgroundPicture)));
    EXPECT_EQ(colours.background(), background);
    for (const QString &named : reportColours()) {
        const QColor shown = colours.shown(named);
        EXPECT_GE(contrastRatio(shown, background), kMinimumContrast) << named.toStdString();
        const QColor original(named);
        // Greys, black and white are left out: Qt gives colours without saturation the hue -1,
        // which cannot be compared.
        if (original.hslSaturation() > 0) { // a shade of the same hue
            // Two degrees of play, because a changed lightness rounded to whole colour values can
            // shift the hue slightly.
            EXPECT_LE(std::abs(shown.toHsl().hslHue() - original.toHsl().hslHue()), 2) << named.toStdString();
        }
    }
    // White is the colour the pane's style sheet gives to text that names none.
    EXPECT_GE(contrastRatio(Qt::white, background), kMinimumContrast) << "text without colour";
}

TEST(Legibility, ThePaneShowsTheShadeButKeepsTheLine)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    const QString line = "<font color=blue size=5>开始提取信息</font> <a href=\"https://example.org\">链接</a>";
    w->pane()->appendNow(line, Place{});
    const QColor background = w->pane()->colours().background();
    QTextCursor at(w->pane()->document());
    // A cursor's charFormat() is that of the character before it, so position 1 reads the first
    // character; the + 1 for the link below has the same reason.
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().foreground().color(), w->pane()->colours().shown("blue"));
    at.setPosition(w->pane()->toPlainText().indexOf(QStringLiteral("链接")) + 1);
    EXPECT_GE(contrastRatio(at.charFormat().foreground().color(), background), kMinimumContrast) << "the link";
    EXPECT_EQ(w.paneText(), QStringLiteral("开始提取信息 链接\n"));
    // Only the colour's name is swapped for its shade; the quotes, the tag and the text come back
    // as they were.
    EXPECT_EQ(w->pane()->colours().forDisplay("<font color=\"black\">x</font>"),
              "<font color=\"" + w->pane()->colours().shown("black").name() + "\">x</font>");
}

TEST(Chinese, QtsOwnButtonsAndDialogsSpeakChinese)
{
    // Stops here when the translations are missing, since the button texts below would then fail
    // only for that reason.
    ASSERT_TRUE(installChineseTranslations(*qApp)) << "Qt's translations (qttranslations5-l10n) are missing";
    QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::No);
    // The '&' marks the keyboard mnemonic and is not part of the word.
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&').left(1), QStringLiteral("否"));
}

TEST(Chinese, FileAndJsonErrorsOfTheSettingsAreChinese)
{
    struct Case {
        const char *what;
        QByteArray file;
        QString says;
    };
    const Case cases[] = {
        {"not JSON", "{\"luhao\": tru}", QStringLiteral("非法的值")},
        {"a folder", "", QStringLiteral("是文件夹，不是文件")},
    };
    for (const Case &c : cases) {
        const test::WorkingFolder folder;
        // An empty content marks the row where a folder takes the place of settings.json, so that
        // reading it as a file fails.
        if (c.file.isEmpty())
            QDir().mkpath(folder.path() + "/conf/settings.json");
        else
            folder.write("conf/settings.json", c.file);
        test::TestWindow w;
        const QString text = w.paneText();
        EXPECT_NE(text.indexOf(c.says), -1) << c.what << ": " << text.toStdString();
        // Words of the English messages must not slip through beside the Chinese ones.
        for (const char *english : {"illegal", "Is a directory", "value"})
            EXPECT_EQ(text.indexOf(QLatin1String(english)), -1) << c.what << ": " << text.toStdString();
    }
}

TEST(ToolBar, ItsSwitchAndTheSettingsFollowItHoweverItIsHidden)
{
    const test::WorkingFolder folder;
    test::TestWindow w;
    // isVisible() is false for any child of a hidden window, so without this the tool bar would
    // count as hidden from the start.
    w->show();
    QAction *toggle = w->action("action_show_toolbar");
    // As the tool bar's own context menu does it.
    w->toolBar()->toggleViewAction()->trigger();
    EXPECT_FALSE(w->toolBar()->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    // Read straight after the trigger: the new state has to be in the file at once, not only when
    // the window closes.
    EXPECT_NE(folder.read("conf/settings.json").indexOf("\"show_toolbar\": false"), -1);
    // Ctrl+T then shows it again.
    toggle->trigger();
    EXPECT_TRUE(w->toolBar()->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_NE(folder.read("conf/settings.json").indexOf("\"show_toolbar\": true"), -1);
}

TEST(Dropping, AFolderOrWorkbookBecomesTheChosenPath)
{
    const test::WorkingFolder folder;
    folder.write("ids/25单.xls", "x");
    struct Case {
        QString path, line;
    };
    const Case cases[] = {
        {folder.path() + "/ids",
         QStringLiteral("选择文件夹成功，当前检查路径： ") + QDir::toNativeSeparators(folder.path() + "/ids")},
        {folder.path() + "/ids/25单.xls",
         QStringLiteral("选择文件成功，当前检查文件： ") + QDir::toNativeSeparators(folder.path() + "/ids/25单.xls")},
    };
    for (const Case &c : cases) {
        test::TestWindow w;
        w->show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(c.path)});
        // The events are built by hand and sent to the window itself, in the order of a real drag:
        // the enter has to be accepted before a drop would follow.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << c.path.toStdString();
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.window.get(), &drop);
        // Qt's URL gives forward slashes, while the window keeps and shows the path in the
        // system's spelling.
        EXPECT_EQ(w->ids_dir(), QDir::toNativeSeparators(c.path));
        EXPECT_EQ(w->statusBar()->currentMessage(), QDir::toNativeSeparators(c.path));
        EXPECT_EQ(w.paneLines().last(), c.line);
        EXPECT_NE(folder.read("conf/settings.json").indexOf("last_open_file_location"), -1);
    }
    // Something that is not a local path is not taken.
    test::TestWindow w;
    QMimeData web;
    web.setUrls({QUrl("https://example.org/x.xls")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // Clears the accepted flag first, so that only the window's own handling could set it.
    enter.ignore();
    QApplication::sendEvent(w.window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}
