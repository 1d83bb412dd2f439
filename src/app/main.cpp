// tabrix: the desktop checker of IDS workbooks.
#include "main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tabrix::app::MainWindow window;
    window.show();
    return app.exec();
}
