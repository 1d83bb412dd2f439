#pragma once
// Reader for Excel 97-2003 workbooks (BIFF8 inside an OLE2 compound file).
// Gives every worksheet (hidden ones included, charts and macro sheets left
// out) in workbook order with its cells. Everything is bounds-checked: a
// damaged file fails with a Failure whose description names the file.
#include "cell.h"
#include "bulk_memory.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace tabrix {

struct RawCell {
    std::uint32_t row = 0; // 0-based Excel row (0 = Excel row 1)
    std::uint16_t col = 0; // 0-based Excel column (0 = A)
    CellValue value;
};

// The reader puts the cells of all sheets into one shared arena; a list
// built elsewhere (or copied) uses the heap. Either way it is a std::vector.
using RawCellList = std::vector<RawCell, xls::ArenaAllocator<RawCell>>;

// A merged area of a worksheet, 0-based Excel rows and columns, both ends
// included. Only its top-left cell holds a value.
struct MergedArea {
    std::uint32_t firstRow = 0;
    std::uint32_t lastRow = 0;
    std::uint16_t firstCol = 0;
    std::uint16_t lastCol = 0;
};

struct RawSheet {
    QString name;
    // Only value-holding cells (never CellType::Empty; blank, formatted-only
    // cells are left out). Order is the record order of the file; when a
    // position repeats, the later cell wins.
    RawCellList cells;
    // Merged areas as the sheet's MERGEDCELLS records give them; areas that
    // are upside down or lie wholly right of column IV are left out.
    std::vector<MergedArea> merged;
};

struct RawWorkbook {
    bool date1904 = false; // DATEMODE: dates count from 1904-01-01
    std::vector<RawSheet> sheets;
};

// The largest workbook file that is read: IDS workbooks are a few tens of
// megabytes at most. The reader's memory is bounded by a small multiple of
// the file's size, so this also bounds what any file can make it take.
inline constexpr qint64 kMaxXlsFileSize = qint64(256) << 20;

// Reads the file at `path`, which must be a regular file (a link to one is
// followed) of at most kMaxXlsFileSize bytes; throws Failure on any problem.
RawWorkbook readXlsFile(const QString &path);
// Reads workbook bytes already in memory; `displayName` names the file in
// failure descriptions.
RawWorkbook readXlsBytes(const QByteArray &bytes, const QString &displayName);

} // namespace tabrix
