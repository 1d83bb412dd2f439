// tabrix: the desktop checker of IDS workbooks.
//
// usage: tabrix [PATH]   (PATH, a folder or a workbook, becomes the chosen
// path, as if opened; the desktop entry passes a file dropped on it)
#include "chinese.h"
#include "format.h"
#include "main_window.h"
#include "memory_setup.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    tabrix::use_large_memory_pages();
    QApplication app(argc, argv);
    // The name picks the user's folders (~/.config/tabrix, ~/.cache/tabrix).
    QApplication::setApplicationName(QStringLiteral("tabrix"));
    QApplication::setApplicationVersion(tabrix::programVersion());
    QApplication::setDesktopFileName(QStringLiteral("io.github.vema_ids.tabrix"));
    tabrix::app::installChineseTranslations(app);
    tabrix::app::MainWindow window;
    QApplication::setWindowIcon(window.windowIcon());
    window.show();

    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QFileInfo given(args.at(1));
        if (given.exists())
            window.choose_path(QDir::cleanPath(given.absoluteFilePath()));
        else
            window.pane()->appendNow(
                tabrix::html_lt_gt(QStringLiteral("不存在路径: %1").arg(args.at(1))), tabrix::Place{});
    }
    return app.exec();
}
