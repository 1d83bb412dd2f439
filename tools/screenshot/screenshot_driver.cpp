// Starts the main window, chooses FOLDER as a user would, runs a check and,
// once every line shows, touches READY_FILE and waits to be ended, so that a
// script can take a picture of the screen.
//
// usage: tabrix-screenshot-driver FOLDER READY_FILE
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

// Answers the folder dialog with the folder given on the command line.
class ChosenFolder : public tabrix::app::Dialogs {
public:
    explicit ChosenFolder(QString folder) : folder_(std::move(folder)) {}
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return folder_; }

private:
    QString folder_;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabrix-screenshot-driver FOLDER READY_FILE\n");
        return 2;
    }
    const QString ready = QString::fromLocal8Bit(argv[2]);
    tabrix::app::MainWindowOptions options;
    options.dialogs = std::make_shared<ChosenFolder>(QString::fromLocal8Bit(argv[1]));
    tabrix::app::MainWindow window(std::move(options));
    window.move(0, 0);
    window.show();

    QTimer::singleShot(300, [&] {
        window.action("action_open_dir")->trigger();
        window.action("action_check")->trigger();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.check_thread() || !window.pane()->queue()->isEmpty())
            return;
        poll.stop();
        // Let the last batch paint before the picture is taken.
        QTimer::singleShot(500, [&] {
            QFile marker(ready);
            marker.open(QIODevice::WriteOnly);
        });
    });
    QTimer::singleShot(600, [&] { poll.start(50); });
    return app.exec();
}
