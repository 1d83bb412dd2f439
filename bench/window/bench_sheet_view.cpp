// Sheet view benchmark: how long from asking for a place of a big workbook
// (a double click on a finding) until the view shows it: the worker's read
// of the workbook, then the window thread's part (model, merged areas,
// selection, first paint), which is all the window waits for. Figures only.
//
// usage: QT_QPA_PLATFORM=offscreen bench_sheet_view WORKBOOK [SHEET_INDEX] [N]
// (bench/make_big_ids.py OUT.xls 120 writes a 120-sheet workbook)
#include "sheet_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tabrix;
using namespace tabrix::app;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sheet_view WORKBOOK [SHEET_INDEX] [N]\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int sheetIndex = argc > 2 ? std::atoi(argv[2]) : 60;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    // The place of a finding deep in the sheet, as the checks give it.
    Place place{path, {}, sheetIndex, 120, 27};
    {
        const Workbook wb = loadWorkbook(path);
        if (sheetIndex < 0 || std::size_t(sheetIndex) >= wb.sheets.size()) {
            std::fprintf(stderr, "the workbook has %zu sheets\n", wb.sheets.size());
            return 2;
        }
        place.sheet = wb.sheets[std::size_t(sheetIndex)].name();
        std::printf("workbook %s: %.1f MB, %zu sheets; place %s\n", qPrintable(QFileInfo(path).fileName()),
                    double(QFileInfo(path).size()) / (1 << 20), wb.sheets.size(), qPrintable(place.describe()));
    }
    auto files = std::make_shared<RunFiles>();
    files->recordFile(path);

    double bestRead = 1e300, bestShow = 1e300, bestTotal = 1e300, sumTotal = 0;
    for (int i = 0; i < rounds; ++i) {
        SheetView view([](const QUrl &) {});
        QElapsedTimer clock;
        clock.start();
        // The worker's part.
        const LoadedSheet loaded = loadSheetAt(place, files.get());
        const double read = double(clock.nsecsElapsed()) / 1e6;
        if (!loaded.problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(loaded.problem));
            return 1;
        }
        // The window thread's part, up to the first paint.
        QElapsedTimer show;
        show.start();
        view.showLoaded(loaded);
        view.table()->viewport()->repaint();
        QApplication::processEvents();
        const double shown = double(show.nsecsElapsed()) / 1e6;
        const double total = double(clock.nsecsElapsed()) / 1e6;
        bestRead = std::min(bestRead, read);
        bestShow = std::min(bestShow, shown);
        bestTotal = std::min(bestTotal, total);
        sumTotal += total;
        std::printf("round %d: read on worker %.1f ms, shown on window thread %.1f ms, total %.1f ms\n", i + 1, read,
                    shown, total);
    }
    std::printf("best: read %.1f ms, shown %.1f ms, total %.1f ms; mean total %.1f ms over %d rounds\n", bestRead,
                bestShow, bestTotal, sumTotal / rounds, rounds);
    return 0;
}
