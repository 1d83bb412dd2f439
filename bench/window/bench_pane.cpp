// Output pane benchmark: a worker writes report lines as fast as it can
// while the window's thread keeps the pane; prints how long until every
// line shows, when the first one showed, and the longest pause of the
// window's event loop meanwhile (how long input would wait). Figures only.
//
// usage: QT_QPA_PLATFORM=offscreen bench_pane [LINES]
#include "report_pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace tabrix;
using namespace tabrix::app;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 50000;

    ReportPane pane;
    pane.resize(841, 595);
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.show();

    QElapsedTimer clock;
    qint64 writerDoneMs = -1, firstShownMs = -1, allShownMs = -1, longestPauseMs = 0;
    qint64 lastTick = 0;

    // The event loop's heartbeat: a gap between ticks is time in which the
    // window could not have answered input.
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestPauseMs = std::max(longestPauseMs, now - lastTick);
        lastTick = now;
        if (firstShownMs < 0 && pane.document()->blockCount() > 1)
            firstShownMs = now;
        // Every report line is one block of the pane, and one empty block
        // waits at the end.
        if (writerDoneMs >= 0 && pane.document()->blockCount() > lines) {
            allShownMs = now;
            app.quit();
        }
    });

    std::thread writer;
    QTimer::singleShot(0, [&] {
        clock.start();
        heartbeat.start();
        writer = std::thread([&] {
            QueuedSink sink(pane.queue(), 0);
            const Place place{"/ids/31单.xls", "遥测包", 3, 0, -1};
            for (int i = 0; i < lines; ++i) {
                sink.line(QStringLiteral("第%1行参数代号TMP%2的路号12-15与字节数不一致，值类型为字节/范围，下限&lt;0").arg(i).arg(i % 977),
                          place.at(CellRef{i + 2, 4}));
            }
            const qint64 done = clock.elapsed();
            QMetaObject::invokeMethod(&app, [&, done] { writerDoneMs = done; });
        });
    });
    app.exec();
    writer.join();

    std::printf("lines                      %d (%d writes)\n", lines, 2 * lines);
    std::printf("writer finished after      %lld ms\n", static_cast<long long>(writerDoneMs));
    std::printf("first line shown after     %lld ms\n", static_cast<long long>(firstShownMs));
    std::printf("all lines shown after      %lld ms\n", static_cast<long long>(allShownMs));
    std::printf("longest event-loop pause   %lld ms\n", static_cast<long long>(longestPauseMs));
    std::printf("pane blocks                %d\n", pane.document()->blockCount());
    return 0;
}
