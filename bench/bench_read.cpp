// Reading benchmark: reads one .xls workbook N times and prints how long the
// reader takes, in MB/s and cells/s. Not a test; figures only.
//
// usage: bench_read FILE [N]
// The lines "read_first_seconds <s>" and "read_best_seconds <s>" are what
// bench/compare_pandas.sh picks up.
#include "errors.h"
#include "workbook.h"
#include "xls/xls_reader.h"
#include "platform.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

// Page faults of the process so far (minor ones on Linux): on a fresh
// process they are most of the cost of a first read.
long minorFaults()
{
    return tabrix::platform::process_figures().pageFaults;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double first = 0; // the process's first read: fresh memory from the system
    double best = 1e300;
    double total = 0;
    void add(double s)
    {
        if (total == 0)
            first = s;
        best = std::min(best, s);
        total += s;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_read FILE [N]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const double megabytes = double(file.size()) / (1024.0 * 1024.0);
    file.close();

    std::size_t sheets = 0;
    std::size_t cells = 0;
    std::size_t positions = 0; // cells of every sheet's extent, empty ones too
    Figures read;  // readXlsFile: file bytes and parsing
    Figures parse; // readXlsBytes on bytes already in memory
    Figures grids;
    long firstReadFaults = 0;
    try {
        for (int i = 0; i < runs; ++i) {
            const long faultsBefore = minorFaults();
            const auto start = Clock::now();
            const tabrix::RawWorkbook raw = tabrix::readXlsFile(path); // file bytes + parse
            read.add(secondsSince(start));
            if (i == 0)
                firstReadFaults = minorFaults() - faultsBefore;
            sheets = raw.sheets.size();
            cells = 0;
            for (const tabrix::RawSheet &s : raw.sheets)
                cells += s.cells.size();

            const QByteArray bytes = [&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            const auto parseStart = Clock::now();
            tabrix::RawWorkbook again = tabrix::readXlsBytes(bytes, path);
            parse.add(secondsSince(parseStart));

            // Grids take the read cells over, as a check run's reading does.
            const auto gridStart = Clock::now();
            const tabrix::Workbook wb = tabrix::workbookFromRaw(std::move(again), path);
            grids.add(secondsSince(gridStart));
            positions = 0;
            for (const tabrix::SheetGrid &g : wb.sheets)
                positions += std::size_t(g.width()) * std::size_t(g.height() + 1);
        }
    } catch (const tabrix::Failure &f) {
        std::fprintf(stderr, "%s\n", f.description().toUtf8().constData());
        return 1;
    }

    std::printf("file            %s\n", argv[1]);
    std::printf("size            %.2f MB, %zu sheets, %zu value cells, %zu cells in the sheets' extents\n",
                megabytes, sheets, cells, positions);
    std::printf("runs            %d\n", runs);
    std::printf("read best       %.4f s  (%.1f MB/s, %.2f M cells/s)\n", read.best, megabytes / read.best,
                double(cells) / read.best / 1e6);
    std::printf("read first      %.4f s  (fresh memory: page faults included)\n", read.first);
    std::printf("first faults    %ld minor page faults during the first read\n", firstReadFaults);
    std::printf("read mean       %.4f s\n", read.total / runs);
    std::printf("parse best      %.4f s  (bytes already in memory)\n", parse.best);
    std::printf("grids best      %.4f s  (every sheet grid built from the read cells)\n", grids.best);
    std::printf("read+grids best %.4f s  (%.2f M value cells/s, %.2f M cells of the extents/s)\n",
                read.best + grids.best, double(cells) / (read.best + grids.best) / 1e6,
                double(positions) / (read.best + grids.best) / 1e6);
    std::printf("read_first_seconds %.6f\n", read.first);
    std::printf("read_best_seconds %.6f\n", read.best);
    return 0;
}
