#include "sheet_grid.h"

#include "cell_text.h"
#include "errors.h"

#include <algorithm>
#include <cstdint>

namespace tabrix {

namespace {

const CellValue &emptyCell()
{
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
    ColumnInfo textColumn;
    textColumn.kind = ColumnKind::Text;
    return cellText(v, textColumn, date1904);
}

} // namespace

SheetGrid::SheetGrid(const RawSheet &sheet, bool date1904)
    : SheetGrid(RawSheet(sheet), date1904)
{
}

SheetGrid::SheetGrid(RawSheet &&sheet, bool date1904)
    : name_(sheet.name), date1904_(date1904)
{
    // Extent: Excel row 1 down to the last value-holding row, column A to
    // the rightmost value-holding column of any row (label row included).
    long long lastRow = -1;
    int lastCol = -1;
    for (const RawCell &c : sheet.cells) {
        if (c.value.type == CellType::Empty)
            continue;
        if (c.row > std::uint32_t(kMaxRows) || c.col >= kMaxColumns)
            throw Failure(QStringLiteral("工作表'%1'中有超出Excel 97-2003表格范围的单元格（第%2行第%3列）")
                              .arg(name_)
                              .arg(qulonglong(c.row) + 1)
                              .arg(int(c.col) + 1));
        lastRow = std::max<long long>(lastRow, c.row);
        lastCol = std::max<int>(lastCol, c.col);
    }
    width_ = lastCol + 1;
    height_ = lastRow >= 1 ? int(lastRow) : 0;

    for (const RawCell &c : sheet.cells)
        if (c.row == 0 && c.col == 0 && c.value.type != CellType::Empty)
            labelFirst_ = labelCellText(c.value, date1904); // a later record for A1 wins
    store(sheet.cells, 1);
    computeColumns();
    setMergedAreas(sheet.merged);
}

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
    g.width_ = std::clamp(width, 0, int(kMaxColumns));
    g.height_ = int(std::min<std::size_t>(gridRows.size(), std::size_t(kMaxRows)));
    std::vector<RawCell> cells;
    for (int r = 0; r < g.height_; ++r) {
        const auto &row = gridRows[std::size_t(r)];
        for (int c = 0; c < g.width_ && c < int(row.size()); ++c)
            if (row[std::size_t(c)].type != CellType::Empty)
                cells.push_back({std::uint32_t(r), std::uint16_t(c), row[std::size_t(c)]});
    }
    g.labelFirst_ = labelCellText(labelRowFirstCell, date1904);
    g.store(cells, 0);
    g.computeColumns();
    return g;
}

void SheetGrid::store(std::span<RawCell> cells, std::uint32_t firstRow)
{
    std::vector<std::uint32_t> order;
    order.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].value.type != CellType::Empty && cells[i].row >= firstRow)
            order.push_back(std::uint32_t(i));
    const auto key = [&](std::uint32_t i) { return (std::uint64_t(cells[i].row) << 16) | cells[i].col; };
    const auto before = [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); };
    // Readers give cells in row order nearly always; sort only when not.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);

    cellColumns_.clear();
    cellValues_.clear();
    cellColumns_.reserve(order.size());
    cellValues_.reserve(order.size());
    rowNumbers_.clear();
    rowStart_.clear();
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && key(order[k + 1]) == key(order[k]))
            continue; // repeated position: the later cell follows
        RawCell &c = cells[order[k]];
        const std::uint32_t row = c.row - firstRow;
        if (rowNumbers_.empty() || rowNumbers_.back() != row) {
            rowNumbers_.push_back(row);
            rowStart_.push_back(std::uint32_t(cellValues_.size()));
        }
        cellColumns_.push_back(c.col);
        cellValues_.push_back(std::move(c.value));
    }
    rowStart_.push_back(std::uint32_t(cellValues_.size()));
}

std::pair<std::uint32_t, std::uint32_t> SheetGrid::rowCells(int row) const
{
    const auto it = std::lower_bound(rowNumbers_.begin(), rowNumbers_.end(), std::uint32_t(row));
    if (it == rowNumbers_.end() || *it != std::uint32_t(row))
        return {0, 0};
    const std::size_t i = std::size_t(it - rowNumbers_.begin());
    return {rowStart_[i], rowStart_[i + 1]};
}

void SheetGrid::computeColumns()
{
    std::vector<ColumnTally> tallies(std::size_t(width_), ColumnTally{date1904_});
    std::vector<int> stored(std::size_t(width_), 0);
    for (std::size_t i = 0; i < cellValues_.size(); ++i) {
        tallies[cellColumns_[i]].add(cellValues_[i]);
        ++stored[cellColumns_[i]];
    }
    columns_.clear();
    columns_.reserve(std::size_t(width_));
    for (int c = 0; c < width_; ++c) {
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
    if (row < 0 || row >= height_)
        throw Failure(QStringLiteral("工作表'%1'没有第%2行，无法读取表头信息（第%3列）")
                          .arg(name_)
                          .arg(row + 2)
                          .arg(col + 1));
    return text(row, col);
}

bool hasFormWidth(const SheetGrid &grid)
{
    return grid.width() == kFormWidth;
}

} // namespace tabrix
