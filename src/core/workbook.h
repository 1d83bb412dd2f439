#pragma once
// How the program sees an IDS workbook: sheet grids (label row consumed),
// column kinds, cell texts, form identification, table extraction, records
// and metadata cells.
#include "cell.h"
#include "cell_text.h"
#include "report.h"
#include "xls/xls_reader.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <span>
#include <vector>

namespace tabrix {

class Table;
class SheetGrid;

// The tables a grid has handed out, kept for later askers. Copies and moves
// of a grid start without any: a table refers to the grid it came from.
class TableCacheSlot {
public:
    struct Cache;
    TableCacheSlot();
    ~TableCacheSlot();
    TableCacheSlot(const TableCacheSlot &);
    TableCacheSlot(TableCacheSlot &&) noexcept;
    TableCacheSlot &operator=(const TableCacheSlot &);
    TableCacheSlot &operator=(TableCacheSlot &&) noexcept;
    Cache &cache() const { return *cache_; }

private:
    std::unique_ptr<Cache> cache_;
};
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
    std::size_t cellCount() const { return cellValues_.size(); }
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
    const std::vector<GridArea> &mergedAreas() const { return merged_; }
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
    // later cell wins.
    void store(std::span<RawCell> cells, std::uint32_t firstRow);
    void computeColumns();

    QString name_;
    int width_ = 0;
    int height_ = 0;
    bool date1904_ = false;
    // Only value-holding cells are stored, row by row and in column order, so
    // a damaged sheet with one far-away cell costs no more than its cells.
    std::vector<std::uint16_t> cellColumns_;
    std::vector<CellValue> cellValues_;
    // Rows that hold cells, ascending, and where each one's cells begin in
    // the above (one more entry than rows). Sparse, so a sheet whose extent
    // reaches row 65536 through one cell stays as small as its cells.
    std::vector<std::uint32_t> rowNumbers_;
    std::vector<std::uint32_t> rowStart_;
    // The stored cells of grid row `row`, as [begin, end) into the above.
    std::pair<std::uint32_t, std::uint32_t> rowCells(int row) const;
    std::vector<ColumnInfo> columns_;
    QString labelFirst_;
    std::vector<GridArea> merged_;
    TableCacheSlot tables_;
};

// True when the grid is exactly 47 columns wide (A to AU).
bool hasFormWidth(const SheetGrid &grid);
inline constexpr int kFormWidth = 47;

struct Workbook {
    QString path;
    std::vector<SheetGrid> sheets;

    QStringList sheetNames() const;
    std::size_t cellCount() const;
    // Form number from the first sheet's name, or nothing.
    std::optional<QString> formNumber() const;
};

// Reads a workbook file and builds every grid; throws Failure.
Workbook loadWorkbook(const QString &path);
Workbook workbookFromRaw(const RawWorkbook &raw, const QString &path);
Workbook workbookFromRaw(RawWorkbook &&raw, const QString &path);

// The text from the last "." of the path's final name on is exactly ".xls":
// the only workbooks the per-form checks take.
bool hasXlsExtension(const QString &path);

// Form identification from a first sheet's name ("接口数据单27.1" -> "27.1").
std::optional<QString> identifyForm(const QString &firstSheetName);
// The first match of the form-number pattern (two decimal digits, then an
// optional "." and an optional digit) anywhere in `text`, or nothing.
std::optional<QString> firstFormNumberMatch(const QString &text);

// One table row. Values keep their grid column's kind.
class Record {
public:
    // Cell text by column label; the rightmost column wins for repeated
    // labels. Fails when the table has no such label.
    QString text(const QString &label) const;
    // Cell text by 0-based position among the table's columns.
    QString text(int position) const;
    const CellValue &value(const QString &label) const;
    const CellValue &value(int position) const;
    bool has(const QString &label) const;

    // Where the record stands: its grid row, its Excel row, and the cell of
    // a column (by label, rightmost of repeated labels; fails like `text`).
    int gridRow() const;
    CellRef row() const { return CellRef::gridRowOnly(gridRow()); }
    CellRef cell(const QString &label) const;

private:
    friend class Table;
    // Only Table::record makes records, so the index is always in range.
    Record(const Table *table, int index) : table_(table), index_(index) {}
    const Table *table_;
    int index_;
};

class Table {
public:
    // Labels as cell texts of the column-label row, one per remaining column.
    const QStringList &labels() const { return labels_; }
    int recordCount() const { return int(recordGridRows_.size()); }
    // Record i, 0-based; fails (Failure) when the table has no record i.
    Record record(int i) const;
    bool hasLabel(const QString &label) const { return columnOf(label) >= 0; }
    // Position of the rightmost column with this label, or -1.
    int columnOf(const QString &label) const;
    // Fails (Failure naming the label) unless the table has the label.
    void require(const QString &label) const;
    // Grid column of the table column with this label; fails like `require`.
    int gridColumnOf(const QString &label) const;
    // Grid column of the table column at a 0-based position (as `labels`).
    int gridColumnAt(int position) const { return gridColumns_.at(std::size_t(position)); }

private:
    friend Table extractTable(const SheetGrid &grid, int beginRow);
    friend class Record;
    const SheetGrid *grid_ = nullptr;
    std::vector<int> gridColumns_;           // grid column of each table column
    // Record values (one-space texts emptied), record after record, one per
    // table column.
    std::vector<CellValue> values_;
    std::vector<int> recordGridRows_;          // grid row of each record
    QStringList labels_;
    QHash<QString, int> positionOfLabel_;    // the rightmost column of each label
    quint64 id_ = 0;                         // unique among the tables of a process
};

// Table extraction with begin row N; fails when nothing remains. The table
// refers to `grid`, which must outlive it.
Table extractTable(const SheetGrid &grid, int beginRow);

// One workbook as JSON: {"sheets": [{"name", "width", "height", "cells"}]}.
QByteArray dumpWorkbookJson(const Workbook &wb);
// The same JSON handed out in pieces, for output of any size.
void writeWorkbookJson(const Workbook &wb, const std::function<void(const std::string &)> &writePiece);

} // namespace tabrix
