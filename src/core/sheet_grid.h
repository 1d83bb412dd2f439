#pragma once
// One sheet as the checks see it: its grid below the consumed label row, the
// kind of each column, cell texts and metadata cells, merged areas.
#include "cell.h"
#include "cell_text.h"
#include "table_cache.h"
#include "xls/xls_reader.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tabrix {

class Table;
class SheetGrid;
struct Workbook;
Table extractTable(const SheetGrid &grid, int beginRow);

// A merged area as a spreadsheet program shows it: Excel rows (1-based, the
// label row is row 1) and 0-based columns, both ends included.
struct GridArea {
    int firstRow = 1;
    int lastRow = 1;
    int firstColumn = 0;
    int lastColumn = 0;

    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstColumn && col <= lastColumn;
    }
    friend bool operator==(const GridArea &, const GridArea &) = default;
};

class SheetGrid {
public:
    SheetGrid() = default;
    // Builds the grid of one raw sheet: extent, label row consumed, kinds.
    // The rvalue form takes the cell values over instead of copying them.
    SheetGrid(const RawSheet &sheet, bool date1904);
    SheetGrid(RawSheet &&sheet, bool date1904);
    // Builds a grid directly from rows (row 0 is grid row 0, the label row is
    // given separately); used by tests and generated data.
    static SheetGrid fromRows(const QString &name, const std::vector<std::vector<CellValue>> &gridRows,
                              int width, const CellValue &labelRowFirstCell = {},
                              bool date1904 = false);

    const QString &name() const { return name_; }
    // The value-holding cells below the label row: a measure of the work a
    // sheet makes.
    std::size_t cellCount() const { return cellValues_.size() - firstCell(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool date1904() const { return date1904_; }

    // Raw value at grid position; outside the grid it is empty.
    const CellValue &value(int row, int col) const;
    // The value as its column kind leaves it: empty-reading texts and error
    // values are empty, a numeric column holds numbers only (plain-number
    // texts and logical values become numbers).
    CellValue valueAsRead(int row, int col) const;
    const ColumnInfo &column(int col) const;
    // The table from grid row `beginRow` (as extractTable), made the first
    // time it is asked for and kept while the grid lives, for every check of
    // the sheet on any thread. Fails like extractTable, each time.
    const Table &table(int beginRow) const;
    // Cell text at a grid position as its whole grid column reads it.
    QString text(int row, int col) const;
    // A metadata cell: cell text, but fails when `row` lies below the last
    // grid row (or is negative).
    QString metadata(int row, int col) const;
    // Text of the consumed label row's first cell ("" when empty).
    QString labelRowFirstText() const { return labelFirst_; }
    // The sheet's merged areas cut to the sheet's extent (label row and
    // grid), in the order the sheet gives them; areas that shrink to one
    // cell are dropped. Only views use them: every cell but an area's
    // top-left one is empty in the grid anyway.
    std::vector<GridArea> mergedAreas() const;
    // Sets the merged areas from 0-based Excel positions (the reader, tests);
    // cut to the extent as above.
    void setMergedAreas(const std::vector<MergedArea> &areas);

    // Largest grid a worksheet of an Excel 97-2003 workbook can have.
    static constexpr int kMaxRows = 65536 - 1;
    static constexpr int kMaxColumns = 256;

private:
    friend class Table;
    friend Table extractTable(const SheetGrid &grid, int beginRow);
    friend void writeWorkbookJson(const Workbook &wb, const std::function<void(const std::string &)> &writePiece);
    // Keeps the value-holding cells from Excel row `firstRow` down (grid row
    // 0 = that row) in row and column order; at a repeated position the
    // later cell wins. `inOrder`: every cell holds a value, and each lies
    // after the one before in row and column order.
    void store(RawCellList &&cells, std::uint32_t firstRow, bool inOrder);
    void computeColumns();

    QString name_;
    int width_ = 0;
    int height_ = 0;
    bool date1904_ = false;
    // Only value-holding cells are stored, row by row and in column order, so
    // a damaged sheet with one far-away cell costs no more than its cells.
    // The label row's cells may lead, before the first grid row's.
    std::vector<std::uint16_t> cellColumns_;
    std::vector<CellValue> cellValues_;
    // Rows that hold cells, ascending, and where each one's cells begin in
    // the above (one more entry than rows). Sparse, so a sheet whose extent
    // reaches row 65536 through one cell stays as small as its cells.
    std::vector<std::uint32_t> rowNumbers_;
    std::vector<std::uint32_t> rowStart_;
    // Where the grid rows' cells begin in the above.
    std::size_t firstCell() const { return rowStart_.empty() ? cellValues_.size() : rowStart_.front(); }
    // The stored cells of grid row `row`, as [begin, end) into the above.
    std::pair<std::uint32_t, std::uint32_t> rowCells(int row) const;
    std::vector<ColumnInfo> columns_;
    QString labelFirst_;
    // A merged area in six bytes (0-based Excel rows and columns): a form
    // sheet has hundreds of them, a large folder millions, and only views
    // read them.
    struct PackedArea {
        std::uint16_t firstRow;
        std::uint16_t lastRow;
        std::uint8_t firstColumn;
        std::uint8_t lastColumn;
    };
    std::vector<PackedArea> merged_;
    TableCacheSlot tables_;
};

// True when the grid is exactly 47 columns wide (A to AU).
bool hasFormWidth(const SheetGrid &grid);
inline constexpr int kFormWidth = 47;

} // namespace tabrix
