// Figures for the workbook model: building grids for a folder-sized load of
// form sheets (400 sheets of 47 x 150), reading every cell text, extracting
// the tables and dumping one workbook as JSON.
#include "workbook.h"
#include "workbook_json.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace tabrix;

namespace {

// One form-like sheet: header texts and numbers on top, a table below with
// text, digit-text, number and empty cells.
RawSheet formSheet(int index)
{
    RawSheet s;
    s.name = QStringLiteral("接口数据单31_%1").arg(index);
    s.cells.push_back({0, 0, CellValue::ofText(QStringLiteral("接口数据单"))});
    for (std::uint16_t c = 0; c < 47; c += 3)
        s.cells.push_back({1, c, CellValue::ofText(QStringLiteral("设备名称"))});
    s.cells.push_back({7, 5, CellValue::ofNumber(512)});
    for (std::uint32_t r = 9; r < 151; ++r) {
        for (std::uint16_t c = 0; c < 47; ++c) {
            switch ((r + c) % 5) {
            case 0: s.cells.push_back({r, c, CellValue::ofText(QStringLiteral("TM%1").arg(r))}); break;
            case 1: s.cells.push_back({r, c, CellValue::ofText(QStringLiteral("0012"))}); break;
            case 2: s.cells.push_back({r, c, CellValue::ofNumber(r * 0.5)}); break;
            case 3: s.cells.push_back({r, c, CellValue::ofNumber(r)}); break;
            default: break; // empty
            }
        }
    }
    return s;
}

} // namespace

int main()
{
    constexpr int kSheets = 400;
    RawWorkbook raw;
    for (int i = 0; i < kSheets; ++i)
        raw.sheets.push_back(formSheet(i));
    std::size_t cells = 0;
    for (const RawSheet &s : raw.sheets)
        cells += s.cells.size();

    // Best of three runs: the machine may be busy with other work.
    const auto best = [](auto &&stage) {
        double ms = 1e300;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            stage();
            ms = std::min(ms, double(timer.nsecsElapsed()) / 1e6);
        }
        return ms;
    };

    Workbook wb;
    const double buildMs = best([&] { wb = workbookFromRaw(raw, QStringLiteral("bench.xls")); });
    std::size_t chars = 0;
    const double textMs = best([&] {
        chars = 0;
        for (const SheetGrid &g : wb.sheets)
            for (int r = 0; r < g.height(); ++r)
                for (int c = 0; c < g.width(); ++c)
                    chars += std::size_t(g.text(r, c).size());
    });
    int records = 0;
    const double tableMs = best([&] {
        records = 0;
        for (const SheetGrid &g : wb.sheets)
            records += extractTable(g, 7).recordCount();
    });
    QByteArray json;
    const double dumpMs = best([&] { json = dumpWorkbookJson(wb); });

    std::printf("sheets %d, value cells %zu\n", kSheets, cells);
    std::printf("build grids    %8.1f ms  (%.2f ms per 100k cells)\n", buildMs, buildMs * 1e5 / double(cells));
    std::printf("all cell texts %8.1f ms  (%zu characters)\n", textMs, chars);
    std::printf("extract tables %8.1f ms  (%d records)\n", tableMs, records);
    std::printf("JSON dump      %8.1f ms  (%lld bytes)\n", dumpMs, static_cast<long long>(json.size()));
    return 0;
}
