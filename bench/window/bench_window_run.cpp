// A whole check run in the window against the same run on the command line:
// `tabrix-check PATH` (beside this program) is timed from its start to its
// end, then the window checks PATH (F5) and is timed until its pane shows
// the run's last line, with the longest pause of the window's event loop
// meanwhile. Each RUNS times; figures only.
//
// usage: QT_QPA_PLATFORM=offscreen bench_window_run PATH [RUNS]
#include "heartbeat.h"
#include "main_window.h"
#include "report_pane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tabrix::app;

namespace {

qint64 commandLineMs(const QString &path)
{
    QProcess check;
    check.setStandardOutputFile(QProcess::nullDevice());
    check.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    check.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tabrix-check")), {path});
    if (!check.waitForFinished(600000))
        return -1;
    return clock.elapsed();
}

struct WindowFigures {
    qint64 shownMs = -1, longestPauseMs = 0;
    int lines = 0;
};

WindowFigures windowRunMs(QApplication &app, MainWindow &window)
{
    WindowFigures f;
    tabrix::bench::Heartbeat heartbeat([&](qint64 now) {
        if (window.check_thread() == nullptr && !window.pane()->hasPending()) {
            f.shownMs = now;
            app.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        heartbeat.start();
        window.action("action_check")->trigger();
    });
    app.exec();
    f.longestPauseMs = heartbeat.longestPauseMs();
    f.lines = window.pane()->document()->blockCount() - 1;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_window_run PATH [RUNS]\n");
        return 2;
    }
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    // A portable copy in a scratch folder: the window's settings never go to
    // the user's own folders.
    QTemporaryDir home;
    MainWindowOptions options;
    options.redirectConsole = false;
    options.files = portableFiles(home.path());
    MainWindow window(std::move(options));
    window.action("action_auto_upgrade")->setChecked(false);
    window.resize(841, 595);
    window.show();
    window.choose_path(path);

    std::printf("%-6s %14s %22s %20s %8s\n", "run", "command line", "window: last line shows", "longest pause", "lines");
    for (int run = 1; run <= runs; ++run) {
        const qint64 cli = commandLineMs(path);
        const WindowFigures w = windowRunMs(app, window);
        std::printf("%-6d %11lld ms %19lld ms %17lld ms %8d\n", run, static_cast<long long>(cli),
                    static_cast<long long>(w.shownMs), static_cast<long long>(w.longestPauseMs), w.lines);
    }
    return 0;
}
