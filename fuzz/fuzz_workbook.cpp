// Fuzz target: workbook bytes -> reader -> workbook model -> every sheet
// grid, cell text, metadata cell, table and record, and the JSON of --dump. Failures (Failure) are
// the expected end of damaged input; anything else (a crash, a sanitizer
// report, another exception) is a finding.
#include "errors.h"
#include "workbook.h"
#include "workbook_json.h"
#include "xls/xls_reader.h"

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A sheet may reach row 65535 through one far cell: the grid is walked up
// to here in full, below only along its stored rows' first columns.
constexpr int kRowsWalked = 300;
constexpr qint64 kDumpedCells = 20000;

void walkGrid(const tabrix::SheetGrid &grid)
{
    for (int row = 0; row < grid.height(); ++row) {
        const int cols = row < kRowsWalked ? grid.width() : std::min(grid.width(), 2);
        for (int col = 0; col < cols; ++col) {
            (void)grid.text(row, col);
            (void)grid.valueAsRead(row, col);
        }
        if (row >= kRowsWalked)
            row += 97; // a sample of the far rows
    }
    for (int col = 0; col < grid.width(); ++col)
        (void)grid.column(col);
    (void)grid.labelRowFirstText();
    try {
        (void)grid.metadata(7, 24);
    } catch (const tabrix::Failure &) {
    }
}

void walkTable(const tabrix::SheetGrid &grid, int beginRow)
{
    try {
        const tabrix::Table table = extractTable(grid, beginRow);
        for (int i = 0; i < table.recordCount() && i < 200; ++i) {
            const tabrix::Record record = table.record(i);
            for (const QString &label : table.labels())
                (void)record.text(label);
        }
    } catch (const tabrix::Failure &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    try {
        tabrix::RawWorkbook raw = tabrix::readXlsBytes(bytes, QStringLiteral("fuzz.xls"));
        const tabrix::Workbook wb = tabrix::workbookFromRaw(std::move(raw), QStringLiteral("fuzz.xls"));
        (void)wb.formNumber();
        (void)wb.sheetNames();
        // The JSON of --dump writes every grid position, so a sheet that
        // reaches far through one cell takes long: dumped only when small.
        if (std::all_of(wb.sheets.begin(), wb.sheets.end(),
                        [](const tabrix::SheetGrid &g) { return qint64(g.height()) * g.width() <= kDumpedCells; })) {
            std::size_t dumped = 0;
            tabrix::writeWorkbookJson(wb, [&](const std::string &piece) { dumped += piece.size(); });
        }
        for (const tabrix::SheetGrid &grid : wb.sheets) {
            walkGrid(grid);
            (void)tabrix::hasFormWidth(grid);
            for (const int beginRow : {6, 7, 9})
                walkTable(grid, beginRow);
        }
    } catch (const tabrix::Failure &) {
    }
    return 0;
}
