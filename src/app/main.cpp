// tabrix: the desktop checker of IDS workbooks.
#include "check_window.h"
#include "chinese.h"
#include "main_window.h"
#include "version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The name picks the user's folders (~/.config/tabrix, ~/.cache/tabrix).
    QApplication::setApplicationName(QStringLiteral("tabrix"));
    QApplication::setApplicationVersion(tabrix::programVersion());
    QApplication::setDesktopFileName(QStringLiteral("io.github.vema_ids.tabrix"));
    tabrix::app::installChineseTranslations(app);
    tabrix::app::MainWindow window;
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    return app.exec();
}
