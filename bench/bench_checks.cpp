// Check benchmark: times, on one IDS folder, reading the folder and each
// workbook, the JSON dump, the conversion formula check of forms 25 and 31,
// the form-30 layout check, the joint checks of forms 29/30 and 30/31 (on
// workbooks already read) and whole check runs on one and on all cores. Findings go to a sink
// that only counts them. Not a test; figures only.
//
// usage: bench_checks FOLDER [N]
//   N  runs of each measurement; the best run is printed (default 3), as
//      time on the clock and as processor time
#include "checks/parameters/check_25_31_formula.h"
#include "checks/packets/check_30.h"
#include "checks/joint/sim_check_29_30.h"
#include "checks/joint/sim_check_30_31.h"
#include "check_run.h"
#include "errors.h"
#include "ordered_work.h"
#include "inspect.h"
#include "report.h"
#include "workbook.h"
#include "workbook_json.h"
#include "platform.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

class CountingSink : public tabrix::ReportSink {
public:
    void write(const QString &, const tabrix::Place &) override {}
    void endLine(const tabrix::Place &) override { ++lines; }
    long lines = 0;
};

// Processor time of this process so far (user and system), in seconds: on
// a shared machine it varies far less than the time on the clock.
double cpuSeconds()
{
    return tabrix::platform::process_figures().cpuSeconds;
}

long peakKilobytes()
{
    return tabrix::platform::process_figures().peakKilobytes;
}

// Best of `runs` timings of `work`, with the report lines of one run.
void measure(const char *what, int runs, const std::function<void(tabrix::ReportSink &)> &work)
{
    double best = 1e300;
    double bestCpu = 1e300;
    long lines = 0;
    for (int i = 0; i < runs; ++i) {
        CountingSink sink;
        const double cpuStart = cpuSeconds();
        const auto start = Clock::now();
        try {
            work(sink);
        } catch (const tabrix::Failure &f) {
            std::printf("%-34s failed: %s\n", what, f.description().toUtf8().constData());
            return;
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        bestCpu = std::min(bestCpu, cpuSeconds() - cpuStart);
        lines = sink.lines;
    }
    std::printf("%-34s %8.4f s  cpu %8.4f s  %7ld lines  peak %6ld MB\n", what, best, bestCpu, lines,
                peakKilobytes() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_checks FOLDER [N]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    tabrix::FolderWorkbooks read;
    try {
        read = tabrix::read_folder(folder);
    } catch (const tabrix::Failure &f) {
        std::fprintf(stderr, "%s\n", f.description().toUtf8().constData());
        return 1;
    }
    const tabrix::Scope scope;
    const auto has = [&](const char *form) { return read.workbooks.count(QString::fromLatin1(form)) > 0; };
    const auto book = [&](const char *form) -> const tabrix::Workbook & { return *read.workbooks.at(form); };

    measure("read the folder (all cores)", runs, [&](tabrix::ReportSink &) { (void)tabrix::read_folder(folder); });
    for (const auto &[form, path] : read.found) {
        const QString p = path;
        measure(qPrintable(QStringLiteral("read %1").arg(form)), runs,
                [&](tabrix::ReportSink &) { (void)tabrix::loadWorkbook(p); });
        const tabrix::Workbook &wb = *read.workbooks.at(form);
        measure(qPrintable(QStringLiteral("dump %1 (JSON of the read workbook)").arg(form)), runs,
                [&](tabrix::ReportSink &) {
                    std::size_t bytes = 0;
                    tabrix::writeWorkbookJson(wb, [&](const std::string &s) { bytes += s.size(); });
                });
    }
    for (const char *form : {"25", "31"})
        if (has(form))
            measure(qPrintable(QStringLiteral("check_25_31_formula %1").arg(form)), runs, [&](tabrix::ReportSink &sink) {
                tabrix::check_25_31_formula::check(tabrix::CheckContext(sink, scope, book(form)));
            });
    if (has("30"))
        measure("check_30 (every sheet)", runs, [&](tabrix::ReportSink &sink) {
            const tabrix::CheckContext context(sink, scope, book("30"));
            for (int i = 0; i < int(book("30").sheets.size()); ++i)
                tabrix::check_30::check(context, i);
        });
    if (has("29") && has("30"))
        measure("sim_check_29_30", runs, [&](tabrix::ReportSink &sink) {
            tabrix::sim_check_29_30::check(tabrix::CheckContext(sink, scope, read.workbooks));
        });
    if (has("30") && has("31"))
        measure("sim_check_30_31", runs, [&](tabrix::ReportSink &sink) {
            tabrix::sim_check_30_31::check(tabrix::CheckContext(sink, scope, read.workbooks));
        });
    for (const int threads : {1, tabrix::run_threads()}) {
        measure(qPrintable(QStringLiteral("whole check run, %1 thread(s)").arg(threads)), runs,
                [&](tabrix::ReportSink &sink) {
                    tabrix::set_run_threads(threads);
                    tabrix::check_run(sink, folder, scope);
                    tabrix::set_run_threads(0);
                });
    }
    return 0;
}
