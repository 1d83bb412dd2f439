/*
 * Turns a sheet's cell records into a sparse grid and answers reads from it. Both ways of building
 * one set the extent first, then call store, which fills the cell and row lists, then
 * computeColumns, which derives each column's kind from them. Reads find a cell by binary search;
 * text and valueAsRead also apply the kind of its whole column, so their result depends on the
 * other cells of that column.
 */
#include "sheet_grid.h"

#include "cell_text.h"
#include "errors.h"

#include <algorithm>
#include <cstdint>

namespace tabrix {

namespace {

const CellValue &emptyCell()
{
    // Static because value() returns a reference: an empty position needs an object that outlives
    // the call.
    static const CellValue empty;
    return empty;
}

// Columns beyond the grid read like a wholly empty column: numeric.
const ColumnInfo &outsideColumn()
{
    static const ColumnInfo info;
    return info;
}

QString labelCellText(const CellValue &v, bool date1904)
{
    if (v.type == CellType::Empty || v.type == CellType::Error)
        return QString();
    if (v.type == CellType::Text)
        return v.text;
    // The label row takes no part in any column's kind, so its first cell is read as if it stood
    // in a text column.
    ColumnInfo textColumn;
    textColumn.kind = ColumnKind::Text;
    return cellText(v, textColumn, date1904);
}

} // namespace

// Copies the raw sheet so that the moving constructor can empty the copy; the caller's sheet stays
// whole.
SheetGrid::SheetGrid(const RawSheet &sheet, bool date1904)
    : SheetGrid(RawSheet(sheet), date1904)
{
}

SheetGrid::SheetGrid(RawSheet &&sheet, bool date1904)
    : name_(sheet.name), date1904_(date1904)
{
    // Extent: Excel row 1 down to the last value-holding row, column A to
    // the rightmost value-holding column of any row (label row included).
    const RawCellList &cells = sheet.cells;
    // -1 stands for no value seen, which gives width 0 and height 0 below.
    long long lastRow = -1;
    int lastCol = -1;
    std::size_t labelFirst = cells.size(); // a later record for A1 wins
    // In order: the runs' rows rise, and within a run the columns.
    bool inOrder = true;
    for (std::size_t run = 0; run < cells.runs_.size(); ++run) {
        const std::uint32_t row = cells.runs_[run].row;
        const std::size_t end = cells.runEnd(run);
        // Strictly rising: a row split over two runs also counts as out of order, because store's
        // short path relies on unique, sorted positions.
        inOrder = inOrder && (run == 0 || cells.runs_[run - 1].row < row);
        for (std::size_t i = cells.runs_[run].first; i < end; ++i) {
            const std::uint16_t col = cells.columns_[i];
            inOrder = inOrder && (i == cells.runs_[run].first || cells.columns_[i - 1] < col);
            if (cells.values_[i].type == CellType::Empty) {
                // An empty record does not widen the extent, but it forces the sorting path of
                // store, which is the one that filters such records out.
                inOrder = false;
                continue;
            }
            // Rows and columns are 0-based here, so row 65535 and column 255 are the last ones
            // accepted.
            if (row > std::uint32_t(kMaxRows) || col >= kMaxColumns)
                throw Failure(QStringLiteral("工作表'%1'中有超出Excel 97-2003表格范围的单元格（第%2行第%3列）")
                                  .arg(name_)
                                  .arg(qulonglong(row) + 1)
                                  .arg(int(col) + 1));
            lastRow = std::max<long long>(lastRow, row);
            lastCol = std::max<int>(lastCol, col);
            if (row == 0 && col == 0)
                labelFirst = i;
        }
    }
    width_ = lastCol + 1;
    // Row 0 is the label row, so the last 0-based row equals the number of grid rows: a last value
    // in Excel row 10 is row 9 and gives height 9. A sheet with only a label row has height 0.
    height_ = lastRow >= 1 ? int(lastRow) : 0;
    if (labelFirst < cells.size())
        labelFirst_ = labelCellText(cells.values_[labelFirst], date1904);
    // Moves the cells away, so the extent and the label text must have been taken before.
    store(std::move(sheet.cells), 1, inOrder);
    computeColumns();
    setMergedAreas(sheet.merged);
}

// Needs the final width and height, so the constructor calls it last. With height 9 the 0-based
// Excel rows are 0 to 9, and an area over rows 8 to 20 is cut to 8 to 9.
void SheetGrid::setMergedAreas(const std::vector<MergedArea> &areas)
{
    merged_.clear();
    merged_.reserve(areas.size());
    // The extent is Excel rows 1 to height + 1 and columns below width.
    const std::uint32_t lastExcelRow = std::uint32_t(height_) + 1;
    for (const MergedArea &a : areas) {
        if (a.firstRow >= lastExcelRow)
            continue;
        const std::uint32_t lastRow = std::min<std::uint32_t>(a.lastRow, lastExcelRow - 1);
        const int lastColumn = std::min(int(a.lastCol), width_ - 1);
        if (lastRow < a.firstRow || lastColumn < int(a.firstCol))
            continue;
        if (lastRow == a.firstRow && lastColumn == int(a.firstCol))
            continue;
        // The narrowing loses nothing: after the cut, rows are at most 65535 and columns at most
        // 255.
        merged_.push_back({std::uint16_t(a.firstRow), std::uint16_t(lastRow), std::uint8_t(a.firstCol),
                           std::uint8_t(lastColumn)});
    }
    // The list takes no more room than the areas kept.
    if (merged_.capacity() > merged_.size())
        merged_.shrink_to_fit();
}

std::vector<GridArea> SheetGrid::mergedAreas() const
{
    std::vector<GridArea> areas;
    areas.reserve(merged_.size());
    for (const PackedArea &a : merged_)
        areas.push_back({int(a.firstRow) + 1, int(a.lastRow) + 1, int(a.firstColumn), int(a.lastColumn)});
    return areas;
}

SheetGrid SheetGrid::fromRows(const QString &name, const std::vector<std::vector<CellValue>> &gridRows,
                              int width, const CellValue &labelRowFirstCell, bool date1904)
{
    SheetGrid g;
    g.name_ = name;
    g.date1904_ = date1904;
    // Input beyond the sheet limits is cut off here, whereas the constructor fails on it. The
    // width is taken as given, so short rows simply leave empty cells at their end.
    g.width_ = std::clamp(width, 0, int(kMaxColumns));
    g.height_ = int(std::min<std::size_t>(gridRows.size(), std::size_t(kMaxRows)));
    RawCellList cells;
    for (int r = 0; r < g.height_; ++r) {
        const auto &row = gridRows[std::size_t(r)];
        for (int c = 0; c < g.width_ && c < int(row.size()); ++c)
            if (row[std::size_t(c)].type != CellType::Empty)
                cells.add(std::uint32_t(r), std::uint16_t(c), CellValue(row[std::size_t(c)]));
    }
    g.labelFirst_ = labelCellText(labelRowFirstCell, date1904);
    // No label row is among these cells, hence first row 0; the loops above add only values, row
    // by row and left to right, which is what the in-order flag promises.
    g.store(std::move(cells), 0, true);
    g.computeColumns();
    return g;
}

void SheetGrid::store(RawCellList &&cells, std::uint32_t firstRow, bool inOrder)
{
    const std::vector<std::uint16_t> &columns = cells.columns_;
    const std::size_t n = cells.size();
    rowNumbers_.clear();
    rowStart_.clear();
    const auto noteRow = [&](std::uint32_t row, std::size_t at) {
        // Notes a row once, at its first cell; this works only if the cells of a row arrive
        // together.
        if (rowNumbers_.empty() || rowNumbers_.back() != row) {
            rowNumbers_.push_back(row);
            rowStart_.push_back(std::uint32_t(at));
        }
    };

    // Spreadsheet programs write every cell once, row by row and in column
    // order: then the cells are kept as they are, and the rows above
    // `firstRow`, which lead, are passed over.
    if (inOrder) {
        for (const RawCellList::RowRun &run : cells.runs_)
            if (run.row >= firstRow)
                noteRow(run.row - firstRow, run.first);
        // The closing entry ends the last row. With no grid row it is the only entry, so firstCell
        // lies past any label cells and cellCount is 0.
        rowStart_.push_back(std::uint32_t(n));
        if (rowNumbers_.empty())
            rowStart_.front() = std::uint32_t(n);
        // Label row cells stay at the front here; the first row start tells readers where the grid
        // begins.
        cellColumns_ = std::move(cells.columns_);
        cellValues_ = std::move(cells.values_);
        return;
    }

    std::vector<std::uint32_t> rows(n);
    for (std::size_t run = 0; run < cells.runs_.size(); ++run) {
        const std::size_t end = cells.runEnd(run);
        std::fill(rows.begin() + cells.runs_[run].first, rows.begin() + std::ptrdiff_t(end), cells.runs_[run].row);
    }
    // Row in the high bits, column in the low 16, so one comparison orders by both: row 2, column
    // 3 gives 2 * 65536 + 3 = 131075.
    const auto key = [&](std::size_t i) { return (std::uint64_t(rows[i]) << 16) | columns[i]; };
    std::vector<std::uint32_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (cells.values_[i].type != CellType::Empty && rows[i] >= firstRow)
            order.push_back(std::uint32_t(i));
    const auto before = [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); };
    // Must be stable: records of one position keep their reading order, so the last of them is the
    // one kept below.
    std::stable_sort(order.begin(), order.end(), before);

    cellColumns_.clear();
    cellValues_.clear();
    cellColumns_.reserve(order.size());
    cellValues_.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && key(order[k + 1]) == key(order[k]))
            continue; // repeated position: the later cell follows
        const std::uint32_t i = order[k];
        // Noted before the cell is added, so that the row start is the index of its first cell.
        noteRow(rows[i] - firstRow, cellValues_.size());
        cellColumns_.push_back(columns[i]);
        cellValues_.push_back(std::move(cells.values_[i]));
    }
    rowStart_.push_back(std::uint32_t(cellValues_.size()));
}

std::pair<std::uint32_t, std::uint32_t> SheetGrid::rowCells(int row) const
{
    const auto it = std::lower_bound(rowNumbers_.begin(), rowNumbers_.end(), std::uint32_t(row));
    if (it == rowNumbers_.end() || *it != std::uint32_t(row))
        return {0, 0};
    const std::size_t i = std::size_t(it - rowNumbers_.begin());
    // The entry after the last row exists because store closes the list.
    return {rowStart_[i], rowStart_[i + 1]};
}

void SheetGrid::computeColumns()
{
    std::vector<ColumnTally> tallies(std::size_t(width_), ColumnTally{date1904_});
    std::vector<int> stored(std::size_t(width_), 0);
    // Starts past the label row, whose texts would otherwise change the kinds of the columns.
    for (std::size_t i = firstCell(); i < cellValues_.size(); ++i) {
        tallies[cellColumns_[i]].add(cellValues_[i]);
        ++stored[cellColumns_[i]];
    }
    columns_.clear();
    columns_.reserve(std::size_t(width_));
    for (int c = 0; c < width_; ++c) {
        // Positions are unique, so fewer cells than rows means a gap. One empty stands for all
        // gaps: height 10 with 8 cells adds one, not two.
        if (stored[std::size_t(c)] < height_)
            tallies[std::size_t(c)].addEmpty();
        columns_.push_back(tallies[std::size_t(c)].result());
    }
}

const CellValue &SheetGrid::value(int row, int col) const
{
    if (row < 0 || row >= height_ || col < 0 || col >= width_)
        return emptyCell();
    const auto [begin, end] = rowCells(row);
    // With unique columns below the width, a full row has column c at offset c: at width 47 a row
    // starting at 94 holds column 5 at 99.
    if (end - begin == std::uint32_t(width_)) // a full row: direct index
        return cellValues_[begin + std::uint32_t(col)];
    const auto first = cellColumns_.begin() + begin;
    const auto last = cellColumns_.begin() + end;
    const auto it = std::lower_bound(first, last, std::uint16_t(col));
    if (it == last || *it != col)
        return emptyCell();
    return cellValues_[std::size_t(it - cellColumns_.begin())];
}

const ColumnInfo &SheetGrid::column(int col) const
{
    if (col < 0 || col >= width_)
        return outsideColumn();
    return columns_[std::size_t(col)];
}

QString SheetGrid::text(int row, int col) const
{
    return cellText(value(row, col), column(col), date1904_);
}

CellValue SheetGrid::valueAsRead(int row, int col) const
{
    return asReadInColumn(value(row, col), column(col), date1904_);
}

QString SheetGrid::metadata(int row, int col) const
{
    // Only the row is checked; a column outside the grid reads as an empty cell. The message
    // counts as Excel does: grid row 0 is row 2, after the label row.
    if (row < 0 || row >= height_)
        throw Failure(QStringLiteral("工作表'%1'没有第%2行，无法读取表头信息（第%3列）")
                          .arg(name_)
                          .arg(row + 2)
                          .arg(col + 1));
    return text(row, col);
}

// In a grid built from a raw sheet the width ends at the last column holding a value, so a form
// whose column AU is blank throughout does not pass.
bool hasFormWidth(const SheetGrid &grid)
{
    return grid.width() == kFormWidth;
}

} // namespace tabrix
