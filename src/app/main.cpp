// tabrix: the desktop checker of IDS workbooks.
//
// usage: tabrix [PATH]   (PATH, a folder or a workbook, becomes the chosen
// path, as if opened; the desktop entry passes a file dropped on it)
#include "chinese.h"
#include "format.h"
#include "line_text.h"
#include "main_window.h"
#include "memory_setup.h"
#include "path_kind.h"
#include "platform.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    tabrix::use_large_memory_pages();
    tabrix::platform::keep_every_file_name_byte();
    // The window draws no OpenGL: without this, every window would be made
    // ready for it, which loads the system's OpenGL driver (under X11 with a
    // software renderer some 50 MB) before anything is shown.
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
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
        // Anything that names something is taken (a link loop too: the
        // check run then says what it is).
        if (!tabrix::path_names_nothing(args.at(1)))
            window.choose_path(QDir::cleanPath(given.absoluteFilePath()));
        else
            window.pane()->appendNow(
                tabrix::line_text(u"不存在路径: %1").arg(args.at(1)), tabrix::Place{});
    }
    return app.exec();
}
