#include "workbook.h"

#include "json_text.h"

#include <functional>

#include "cell_text.h"
#include "errors.h"
#include "ordered_work.h"

#include <QChar>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tabrix {

// ------------------------------------------------------------- sheet grid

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
    for (const MergedArea &a : areas) {
        // The extent is Excel rows 1 to height + 1 and columns below width.
        const int lastExcelRow = height_ + 1;
        if (a.firstRow >= std::uint32_t(lastExcelRow))
            continue;
        GridArea g{int(a.firstRow) + 1, int(std::min<std::uint32_t>(a.lastRow, std::uint32_t(lastExcelRow) - 1)) + 1,
                   int(a.firstCol), std::min(int(a.lastCol), width_ - 1)};
        if (g.lastRow < g.firstRow || g.lastColumn < g.firstColumn)
            continue;
        if (g.firstRow == g.lastRow && g.firstColumn == g.lastColumn)
            continue;
        merged_.push_back(g);
    }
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

namespace {

CellValue asRead(const CellValue &v, const ColumnInfo &col, bool date1904)
{
    // Only a numeric column changes values; elsewhere a value is kept or,
    // when it reads as empty, emptied.
    if (col.kind != ColumnKind::Numeric)
        return isEmptyValue(v) ? CellValue::empty() : v;
    PlainNumber parsed;
    const Reading r = classify(v, date1904, parsed);
    if (r == Reading::Empty)
        return CellValue::empty();
    switch (r) {
    case Reading::Logical:
    case Reading::Integral:
    case Reading::Float:
        return CellValue::ofNumber(v.number);
    case Reading::NumberText:
        return CellValue::ofNumber(parsed.value);
    default:
        return v;
    }
}

} // namespace

CellValue SheetGrid::valueAsRead(int row, int col) const
{
    return asRead(value(row, col), column(col), date1904_);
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

// --------------------------------------------------------------- workbook

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetGrid &s : sheets)
        names << s.name();
    return names;
}

std::optional<QString> Workbook::formNumber() const
{
    if (sheets.empty())
        return std::nullopt;
    return identifyForm(sheets.front().name());
}

Workbook workbookFromRaw(const RawWorkbook &raw, const QString &path)
{
    return workbookFromRaw(RawWorkbook(raw), path);
}

Workbook workbookFromRaw(RawWorkbook &&raw, const QString &path)
{
    Workbook wb;
    wb.path = path;
    // The grids are built on the run's threads: a large workbook's grids
    // take about half as long as reading it. The first failure in sheet
    // order is the one a sheet-by-sheet build would meet.
    wb.sheets.resize(raw.sheets.size());
    try {
        for_each_index(int(raw.sheets.size()), [&](int i) {
            wb.sheets[std::size_t(i)] = SheetGrid(std::move(raw.sheets[std::size_t(i)]), raw.date1904);
        });
    } catch (const Failure &f) {
        throw Failure(QStringLiteral("读取工作簿'%1'失败：%2").arg(path, f.description()));
    }
    return wb;
}

// ---------------------------------------------------- form identification

bool hasXlsExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot) == QLatin1String(".xls");
}

std::optional<QString> firstFormNumberMatch(const QString &text)
{
    // Characters are code points: digits outside the BMP count as one.
    const QVector<uint> cps = text.toUcs4();
    // The first place with two decimal digits, then an optional "." and an
    // optional digit, each taken when present.
    const auto isDigit = [&](int i) { return i < cps.size() && QChar::isDigit(cps[i]); };
    for (int i = 0; i + 1 < cps.size(); ++i) {
        if (!isDigit(i) || !isDigit(i + 1))
            continue;
        int end = i + 2;
        if (end < cps.size() && cps[end] == '.')
            ++end;
        if (isDigit(end))
            ++end;
        return QString::fromUcs4(cps.constData() + i, end - i);
    }
    return std::nullopt;
}

std::optional<QString> identifyForm(const QString &firstSheetName)
{
    static const QString kPrefix = QStringLiteral("接口数据单");
    if (!firstSheetName.startsWith(kPrefix))
        return std::nullopt;
    return firstFormNumberMatch(firstSheetName);
}

std::size_t Workbook::cellCount() const
{
    std::size_t cells = 0;
    for (const SheetGrid &sheet : sheets)
        cells += sheet.cellCount();
    return cells;
}

// ------------------------------------------------------- table extraction

namespace {

// Inside a table a text of exactly one space counts as empty.
bool isEmptyInTable(const CellValue &v)
{
    return isEmptyValue(v) || (v.type == CellType::Text && v.text.size() == 1 && v.text.front() == QLatin1Char(' '));
}

// Gives every table an identity of its own for the label lookups.
std::atomic<quint64> tablesMade{0};

} // namespace

Table extractTable(const SheetGrid &grid, int beginRow)
{
    const auto rowCells = [&](int r) { return grid.rowCells(r); };
    const int first = std::max(beginRow, 0);
    // A table spans the 47 columns of a form sheet, also on a wider grid.
    const int width = std::min(grid.width(), kFormWidth);
    std::vector<int> keptRows;
    std::vector<bool> columnUsed(std::size_t(width), false);
    const auto firstStored = std::lower_bound(grid.rowNumbers_.begin(), grid.rowNumbers_.end(), std::uint32_t(first));
    for (auto row = firstStored; row != grid.rowNumbers_.end(); ++row) {
        const int r = int(*row);
        bool any = false;
        const auto [begin, end] = rowCells(r);
        for (auto i = begin; i < end; ++i) {
            if (grid.cellColumns_[i] < width && !isEmptyInTable(grid.cellValues_[i])) {
                any = true;
                columnUsed[grid.cellColumns_[i]] = true;
            }
        }
        if (any)
            keptRows.push_back(r);
    }
    if (keptRows.empty())
        throw Failure(QStringLiteral("工作表'%1'第%2行及以下没有表格内容").arg(grid.name()).arg(first + 2));

    Table t;
    t.id_ = ++tablesMade;
    t.grid_ = &grid;
    std::vector<int> positionOf(std::size_t(grid.width()), -1);
    for (int c = 0; c < width; ++c) {
        if (columnUsed[std::size_t(c)]) {
            positionOf[std::size_t(c)] = int(t.gridColumns_.size());
            t.gridColumns_.push_back(c);
        }
    }

    const std::size_t columns = t.gridColumns_.size();
    // Appends the values of grid row `r` to `into`, one per table column.
    const auto readRow = [&](int r, std::vector<CellValue> &into) {
        const std::size_t base = into.size();
        into.resize(base + columns);
        const auto [begin, end] = rowCells(r);
        for (auto i = begin; i < end; ++i) {
            const int col = grid.cellColumns_[i];
            const int position = positionOf[std::size_t(col)];
            const CellValue &v = grid.cellValues_[i];
            if (position >= 0 && !isEmptyInTable(v))
                into[base + std::size_t(position)] = asRead(v, grid.column(col), grid.date1904());
        }
    };

    std::vector<CellValue> labelRow;
    readRow(keptRows.front(), labelRow);
    for (std::size_t i = 0; i < labelRow.size(); ++i) {
        t.labels_ << cellText(labelRow[i], grid.column(t.gridColumns_[i]), grid.date1904());
        t.positionOfLabel_.insert(t.labels_.back(), int(i)); // a later column of a label wins
    }
    // The last remaining row closes the table and is no record.
    const std::size_t records = keptRows.size() >= 2 ? keptRows.size() - 2 : 0;
    t.values_.reserve(records * columns);
    t.recordGridRows_.reserve(records);
    for (std::size_t i = 1; i + 1 < keptRows.size(); ++i) {
        readRow(keptRows[i], t.values_);
        t.recordGridRows_.push_back(keptRows[i]);
    }
    return t;
}

namespace {

// Checks ask a table for the same few labels record after record, always
// through the same label strings. Each thread remembers the answers of its
// latest lookups by table and by the label string's characters. A label
// written as a literal keeps its characters where they are for good, so its
// address alone tells it; another label's text is compared too, since a
// freed string's memory may come back with other text.
struct LabelLookup {
    quint64 table = 0;
    const QChar *data = nullptr;
    int position = -1;
    bool literal = false;
};
thread_local std::array<LabelLookup, 64> recentLookups;

bool isLiteral(const QString &text)
{
    return const_cast<QString &>(text).data_ptr()->ref.isStatic();
}

} // namespace

int Table::columnOf(const QString &label) const
{
    const QChar *data = label.constData();
    const auto slotOf = (reinterpret_cast<std::uintptr_t>(data) >> 4) ^ std::uintptr_t(id_);
    LabelLookup &recent = recentLookups[slotOf % recentLookups.size()];
    if (recent.table == id_ && recent.data == data && recent.position >= 0 &&
        (recent.literal || utf16View(labels_[recent.position]) == utf16View(label)))
        return recent.position;
    const int position = positionOfLabel_.value(label, -1);
    recent = {id_, data, position, isLiteral(label)};
    return position;
}

void Table::require(const QString &label) const
{
    if (columnOf(label) < 0)
        throw Failure(QStringLiteral("表格中没有找到列'%1'").arg(label));
}

namespace {

int requirePosition(const Table &table, int position)
{
    if (position < 0 || position >= table.labels().size())
        throw Failure(QStringLiteral("表格中没有第%1列").arg(position + 1));
    return position;
}

} // namespace

const CellValue &Record::value(int position) const
{
    const std::size_t columns = table_->gridColumns_.size();
    return table_->values_[std::size_t(index_) * columns + std::size_t(requirePosition(*table_, position))];
}

namespace {

// Position of a required label: one scan of the labels on the hot path, the
// failure only when it is missing.
int requiredColumn(const Table &table, const QString &label)
{
    const int position = table.columnOf(label);
    if (position < 0)
        table.require(label);
    return position;
}

} // namespace

const CellValue &Record::value(const QString &label) const
{
    return value(requiredColumn(*table_, label));
}

QString Record::text(int position) const
{
    const CellValue &v = value(position);
    const SheetGrid &grid = *table_->grid_;
    return cellText(v, grid.column(table_->gridColumns_[std::size_t(position)]), grid.date1904());
}

QString Record::text(const QString &label) const
{
    return text(requiredColumn(*table_, label));
}

bool Record::has(const QString &label) const
{
    return table_->hasLabel(label);
}

int Record::gridRow() const
{
    return table_->recordGridRows_[std::size_t(index_)];
}

CellRef Record::cell(const QString &label) const
{
    return CellRef::gridCell(gridRow(), table_->gridColumnOf(label));
}

Record Table::record(int i) const
{
    if (i < 0 || i >= recordCount())
        throw Failure(QStringLiteral("程序内部错误：表格只有%1条记录，没有第%2条").arg(recordCount()).arg(qint64(i) + 1));
    return Record(this, i);
}

// ---------------------------------------------------------------- kept tables

struct TableCacheSlot::Cache {
    struct Entry {
        int beginRow;
        std::optional<Table> table;
        QString failure; // when there is no table
    };
    std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries;
};

TableCacheSlot::TableCacheSlot() : cache_(std::make_unique<Cache>()) {}
TableCacheSlot::~TableCacheSlot() = default;
TableCacheSlot::TableCacheSlot(const TableCacheSlot &) : TableCacheSlot() {}
TableCacheSlot::TableCacheSlot(TableCacheSlot &&) noexcept : TableCacheSlot() {}
TableCacheSlot &TableCacheSlot::operator=(const TableCacheSlot &)
{
    cache_ = std::make_unique<Cache>();
    return *this;
}
TableCacheSlot &TableCacheSlot::operator=(TableCacheSlot &&) noexcept
{
    cache_ = std::make_unique<Cache>();
    return *this;
}

const Table &SheetGrid::table(int beginRow) const
{
    TableCacheSlot::Cache &cache = tables_.cache();
    // Held while a table is made: another check of the sheet waits for it
    // rather than making it again.
    const std::lock_guard lock(cache.mutex);
    auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                              [&](const auto &e) { return e->beginRow == beginRow; });
    if (found == cache.entries.end()) {
        auto entry = std::make_unique<TableCacheSlot::Cache::Entry>();
        entry->beginRow = beginRow;
        try {
            entry->table.emplace(extractTable(*this, beginRow));
        } catch (const Failure &f) {
            entry->failure = f.description();
        }
        cache.entries.push_back(std::move(entry));
        found = cache.entries.end() - 1;
    }
    if (!(*found)->table)
        throw Failure((*found)->failure);
    return *(*found)->table;
}

int Table::gridColumnOf(const QString &label) const
{
    return gridColumns_[std::size_t(requiredColumn(*this, label))];
}

// ------------------------------------------------------------- JSON dump


void writeWorkbookJson(const Workbook &wb, const std::function<void(const std::string &)> &writePiece)
{
    // Emitted a grid row at a time, so memory stays small even for a
    // damaged workbook whose sheets claim 65536 rows.
    std::string out = "{\"sheets\": [";
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        const SheetGrid &g = wb.sheets[s];
        if (s)
            out += ", ";
        out += "{\"name\": ";
        appendJsonString(out, g.name());
        out += ", \"width\": " + std::to_string(g.width());
        out += ", \"height\": " + std::to_string(g.height());
        out += ", \"cells\": [";
        // Most positions of a form sheet hold nothing: their column's empty
        // text is written out once per sheet.
        std::vector<std::string> emptyTexts(std::size_t(g.width()));
        for (int c = 0; c < g.width(); ++c)
            appendJsonString(emptyTexts[std::size_t(c)], cellText(emptyCell(), g.column(c), g.date1904()));
        for (int r = 0; r < g.height(); ++r) {
            out += r ? ", [" : "[";
            // The row's stored cells are walked alongside its positions.
            auto [next, end] = g.rowCells(r);
            for (int c = 0; c < g.width(); ++c) {
                if (c)
                    out += ", ";
                if (next < end && g.cellColumns_[next] == c) {
                    appendJsonString(out, cellText(g.cellValues_[next], g.column(c), g.date1904()));
                    ++next;
                } else {
                    out += emptyTexts[std::size_t(c)];
                }
            }
            out += ']';
            writePiece(out);
            out.clear();
        }
        out += "]}";
    }
    out += "]}";
    writePiece(out);
}

QByteArray dumpWorkbookJson(const Workbook &wb)
{
    QByteArray json;
    writeWorkbookJson(wb, [&](const std::string &piece) { json.append(piece.data(), int(piece.size())); });
    return json;
}

} // namespace tabrix
