// Starts the main window and writes one report line in every colour that
// report lines use, as the checks, exports, viewer and updater write them,
// with a code-value view and a link; once everything shows, touches
// READY_FILE and waits to be ended, so that a script can take a picture of
// how readable each colour is on the pane (scripts/screenshot.sh).
//
// With a folder of IDS workbooks it checks that folder instead and opens
// the sheet view at the lowest finding about a cell of a form-31 sheet, the
// way a double click on that line does.
//
// With two folders it compares them as 运行 › 对比两个版本 does, and shows
// the tool tip of the first moved record's line (both of its places).
//
// With --filter it checks the folder, opens the filter bar (Ctrl+F) with
// TEXT typed and selects the first finding that shows (F8).
//
// With --recent it chooses each path in turn, as 打开文件夹 or 打开文件
// would, and opens 文件 › 最近打开.
//
// usage: tabrix-screenshot-driver READY_FILE [IDS_FOLDER | OLD_FOLDER NEW_FOLDER |
//                                             --filter IDS_FOLDER TEXT | --recent PATH...]
#include "chinese.h"
#include "code_value_viewer.h"
#include "filter_bar.h"
#include "main_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QToolTip>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A line of each colour, worded as the program's own lines of that colour.
const char *const kLines[] = {
    "<font color=#E13661 size=5>检索到IDS单号信息如下:</font>",
    "<font color=salmon>*   单号25  :路径'/data/ids/25单_XX载荷平台遥测参数.xls'</font>",
    "<font color=#fba9d5 size=5>正在处理25单，共有3个表单</font>",
    "&nbsp;&nbsp;<font color=tomato>智能推测上述公式可能的错误原因：括号不匹配</font>",
    "<font color=#03F0D4 size=5>检查25单完成！</font>",
    "<font color=red>不存在路径: /data/missing</font>",
    "<font color=blue size=5>开始提取信息</font>",
    "<font color=orange size=6>^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^</font>",
    "<font color=purple>当前使用的版本是7.05，我们建议您升级到最新版7.06，因为最新版更优秀！</font>",
    "<font size=5>文件路径: <a href=\"file:///data/ids/result.txt\">/data/ids/result.txt</a></font>",
    "没有颜色标记的行：白色",
};

void touch(const QString &path)
{
    QFile marker(path);
    marker.open(QIODevice::WriteOnly);
}

// The line of the pane about the lowest cell of a form-31 workbook (so the
// picture shows the column-label row kept at the top).
tabrix::Place lowestCellFinding(tabrix::app::ReportPane &pane)
{
    tabrix::Place lowest;
    for (int b = 0; b < pane.document()->blockCount(); ++b) {
        const tabrix::Place p = pane.placeOfBlock(b);
        if (p.hasSheet() && p.column >= 0 && QFileInfo(p.workbook).fileName().startsWith(QStringLiteral("31"))
            && p.row > lowest.row)
            lowest = p;
    }
    return lowest;
}

// Runs `then` once the window's check run has ended and its lines show.
void afterCheck(tabrix::app::MainWindow &window, const QString &folder, std::function<void()> then)
{
    window.choose_path(folder);
    window.start_check_thread();
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, then] {
        if (window.check_thread())
            return;
        poll->stop();
        window.pane()->flushPending();
        then();
    });
    poll->start(100);
}

void showSheetView(tabrix::app::MainWindow &window, const QString &folder, const QString &ready)
{
    afterCheck(window, folder, [&window, ready] {
        window.go_to_place(lowestCellFinding(*window.pane()));
        tabrix::app::SheetView *view = window.sheetView();
        view->setGeometry(0, 0, 841, 595);
        QObject::connect(view, &tabrix::app::SheetView::shown, view,
                         [ready] { QTimer::singleShot(800, [ready] { touch(ready); }); });
    });
}

// The first line of a record that stands elsewhere in the new version (a
// move), whose tool tip shows two different places; -1 if none.
int firstMoveLine(const tabrix::app::ReportPane &pane)
{
    for (int b = 0; b < pane.document()->blockCount(); ++b) {
        const std::optional<tabrix::app::VersionPlaces> places = pane.versionPlacesOfBlock(b);
        if (places && !places->oldPlace.isEmpty() && !places->newPlace.isEmpty()
            && places->oldPlace.describe() != places->newPlace.describe())
            return b;
    }
    return -1;
}

void showComparison(tabrix::app::MainWindow &window, const QString &oldFolder, const QString &newFolder,
                    const QString &ready)
{
    window.start_diff_thread(oldFolder, newFolder);
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, ready] {
        if (window.diff_thread())
            return;
        poll->stop();
        tabrix::app::ReportPane &pane = *window.pane();
        pane.flushPending();
        pane.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        const int line = firstMoveLine(pane);
        if (line >= 0) {
            // Both places shown beside the end of the line's text, as a
            // hover there shows them, covering no other line.
            QTextCursor end(pane.document()->findBlockByNumber(line));
            end.movePosition(QTextCursor::EndOfLine);
            const QPoint at = pane.cursorRect(end).topRight() + QPoint(12, -14);
            QToolTip::showText(pane.viewport()->mapToGlobal(at), pane.placeTipOfBlock(line), pane.viewport(), {},
                               60000);
        }
        QTimer::singleShot(800, [ready] { touch(ready); });
    });
    poll->start(100);
}

void showFilter(tabrix::app::MainWindow &window, const QString &folder, const QString &text, const QString &ready)
{
    afterCheck(window, folder, [&window, text, ready] {
        window.action("action_filter_findings")->trigger();
        window.filterBar()->field()->setText(text);
        window.pane()->verticalScrollBar()->setValue(0);
        window.pane()->moveCursor(QTextCursor::Start);
        window.action("action_next_finding")->trigger();
        // The selected finding near the top, the other shown ones below it
        // (the pane scrolls by rows of text).
        QScrollBar *scroll = window.pane()->verticalScrollBar();
        const QRect cursor = window.pane()->cursorRect();
        scroll->setValue(scroll->value() + (cursor.top() - 80) / std::max(1, cursor.height()));
        window.filterBar()->field()->setFocus();
        QTimer::singleShot(800, [ready] { touch(ready); });
    });
}

void showRecent(tabrix::app::MainWindow &window, const QStringList &paths, const QString &ready)
{
    for (const QString &path : paths)
        window.choose_path(path);
    QMenu *file = window.findChild<QMenu *>(QStringLiteral("menu_file"));
    QTimer::singleShot(300, &window, [&window, file, ready] {
        window.menuBar()->setActiveAction(file->menuAction());
        QTimer::singleShot(300, &window, [&window, file, ready] {
            file->setActiveAction(window.recentMenu()->menuAction());
            // Right opens the submenu, as the keyboard does.
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(file, &right);
            QTimer::singleShot(800, [ready] { touch(ready); });
        });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool filter = mode == QLatin1String("--filter"), recent = mode == QLatin1String("--recent");
    if (argc < 2 || (argc > 4 && !filter && !recent) || (filter && argc != 5)) {
        std::fprintf(stderr, "usage: tabrix-screenshot-driver READY_FILE [IDS_FOLDER | OLD_FOLDER NEW_FOLDER | "
                             "--filter IDS_FOLDER TEXT | --recent PATH...]\n");
        return 2;
    }
    tabrix::app::installChineseTranslations(app);
    const QString ready = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work;
    tabrix::app::MainWindowOptions options;
    options.redirectConsole = false;
    options.files = tabrix::app::portableFiles(work.path());
    tabrix::app::MainWindow window(std::move(options));
    window.action("action_auto_upgrade")->setChecked(false);
    window.move(0, 0);
    window.show();
    if (filter) {
        showFilter(window, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), ready);
        return app.exec();
    }
    if (recent) {
        QStringList paths;
        for (int i = 3; i < argc; ++i)
            paths << QString::fromLocal8Bit(argv[i]);
        showRecent(window, paths, ready);
        return app.exec();
    }
    if (argc == 3) {
        showSheetView(window, QString::fromLocal8Bit(argv[2]), ready);
        return app.exec();
    }
    if (argc == 4) {
        showComparison(window, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), ready);
        return app.exec();
    }

    QTimer::singleShot(300, [&] {
        tabrix::app::WindowSink sink(*window.pane());
        for (const char *line : kLines)
            sink.plainLine(QString::fromUtf8(line));
        // The viewer's red, black, purple, magenta and blue.
        QFile codes(QDir(work.path()).filePath(QStringLiteral("codes.dat")));
        if (codes.open(QIODevice::WriteOnly))
            codes.write(QByteArray::fromHex("EB90146F0001020304050607"));
        codes.close();
        tabrix::look(sink, codes.fileName(), 6, 100000);
        QTimer::singleShot(500, [&] {
            window.pane()->verticalScrollBar()->setValue(0); // from the first line
            QApplication::processEvents();
            QFile marker(ready);
            marker.open(QIODevice::WriteOnly);
        });
    });
    return app.exec();
}
