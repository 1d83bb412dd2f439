// Output pane benchmark: a worker writes report lines as fast as it can
// while the window's thread keeps the pane; prints how long until every
// line shows, when the first one showed, and the longest pause of the
// window's event loop meanwhile (how long input would wait). Figures only.
//
// The same lines are first written through the command line's sink (the
// lines as a person reads them, into a scratch file), which is what the
// command line spends on showing such a run. Then the pane takes them as
// they are (one escaped entity each, as most findings), with 自动换行, and
// with every eighth line coloured by markup; after each run a filter text
// (Ctrl+F) is set over every line and cleared again.
//
// usage: QT_QPA_PLATFORM=offscreen bench_pane [LINES]
// The command line's sink names a member emit: before any Qt header.
#include "output_sinks.h"

#include "heartbeat.h"
#include "report_pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace tabrix;
using namespace tabrix::app;

namespace {

const Place kPlace{"/ids/31单.xls", "遥测包", 3, 0, -1};

// The benchmark's run: `lines` findings, every `colouredEvery`-th (0: none)
// in a colour.
void writeRun(ReportSink &sink, int lines, int colouredEvery)
{
    for (int i = 0; i < lines; ++i) {
        const QString text =
            QStringLiteral("第%1行参数代号TMP%2的路号12-15与字节数不一致，值类型为字节/范围，下限&lt;0").arg(i).arg(i % 977);
        sink.line(colouredEvery > 0 && i % colouredEvery == 0 ? QStringLiteral("<font color=red>%1</font>").arg(text)
                                                               : text,
                  kPlace.at(CellRef{i + 2, 4}));
    }
}

qint64 commandLineMs(int lines)
{
    QTemporaryFile scratch;
    if (!scratch.open())
        return -1;
    FILE *out = std::fopen(QFile::encodeName(scratch.fileName()).constData(), "w");
    if (!out)
        return -1;
    QElapsedTimer clock;
    clock.start();
    {
        cli::StreamSink sink(out, cli::OutputMode::Human, false);
        writeRun(sink, lines, 0);
    }
    std::fflush(out);
    const qint64 ms = clock.elapsed();
    std::fclose(out);
    return ms;
}

struct PaneFigures {
    qint64 writerDoneMs = -1, firstShownMs = -1, allShownMs = -1, longestPauseMs = 0;
    int blocks = 0;
    // Typing a filter text (Ctrl+F) over every line, and clearing it.
    qint64 filterMs = -1, unfilterMs = -1;
};

PaneFigures paneRun(QApplication &app, int lines, QPlainTextEdit::LineWrapMode wrap, int colouredEvery)
{
    ReportPane pane;
    pane.resize(841, 595);
    pane.setLineWrapMode(wrap);
    pane.show();

    PaneFigures f;
    bench::Heartbeat heartbeat([&](qint64 now) {
        if (f.firstShownMs < 0 && pane.document()->blockCount() > 1)
            f.firstShownMs = now;
        // Every report line is one block of the pane, and one empty block
        // waits at the end.
        if (f.writerDoneMs >= 0 && pane.document()->blockCount() > lines) {
            f.allShownMs = now;
            app.quit();
        }
    });

    std::thread writer;
    QTimer::singleShot(0, [&] {
        heartbeat.start();
        writer = std::thread([&] {
            QueuedSink sink(pane.queue(), 0);
            writeRun(sink, lines, colouredEvery);
            const qint64 done = heartbeat.elapsedMs();
            QMetaObject::invokeMethod(&app, [&, done] { f.writerDoneMs = done; });
        });
    });
    app.exec();
    writer.join();
    f.longestPauseMs = heartbeat.longestPauseMs();
    f.blocks = pane.document()->blockCount();
    QElapsedTimer clock;
    clock.start();
    pane.setLineTest(QStringLiteral("filter_text"), ReportPane::containing(QStringLiteral("TMP97")));
    pane.repaint();
    f.filterMs = clock.restart();
    pane.setLineTest(QStringLiteral("filter_text"), {});
    pane.repaint();
    f.unfilterMs = clock.elapsed();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 50000;

    std::printf("lines                      %d (%d writes)\n", lines, 2 * lines);
    std::printf("command line shows them in %lld ms\n", static_cast<long long>(commandLineMs(lines)));
    struct Scenario {
        const char *name;
        QPlainTextEdit::LineWrapMode wrap;
        int colouredEvery;
    };
    const Scenario scenarios[] = {
        {"pane", QPlainTextEdit::NoWrap, 0},
        {"pane, 自动换行", QPlainTextEdit::WidgetWidth, 0},
        {"pane, 1 in 8 coloured", QPlainTextEdit::NoWrap, 8},
    };
    for (const Scenario &s : scenarios) {
        const PaneFigures f = paneRun(app, lines, s.wrap, s.colouredEvery);
        std::printf("%s:\n", s.name);
        std::printf("  writer finished after      %lld ms\n", static_cast<long long>(f.writerDoneMs));
        std::printf("  first line shown after     %lld ms\n", static_cast<long long>(f.firstShownMs));
        std::printf("  all lines shown after      %lld ms\n", static_cast<long long>(f.allShownMs));
        std::printf("  longest event-loop pause   %lld ms\n", static_cast<long long>(f.longestPauseMs));
        std::printf("  pane blocks                %d\n", f.blocks);
        std::printf("  filter over every line     %lld ms, cleared in %lld ms\n", static_cast<long long>(f.filterMs),
                    static_cast<long long>(f.unfilterMs));
    }
    return 0;
}
