#include "table.h"

#include "cell_text.h"
#include "errors.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tabrix {

namespace {

// Inside a table a text of exactly one space counts as empty.
bool isEmptyInTable(const CellValue &v)
{
    return isEmptyValue(v) || (v.type == CellType::Text && v.text.size() == 1 && v.text.front() == QLatin1Char(' '));
}

// Gives every table an identity of its own for the label lookups.
std::atomic<quint64> tablesMade{0};

// True when `read` is `cell` as it stands: its type, its number to the bit
// and its text.
bool sameValue(const CellValue &read, const CellValue &cell)
{
    return read.type == cell.type && std::bit_cast<std::uint64_t>(read.number) == std::bit_cast<std::uint64_t>(cell.number) &&
           read.text.isNull() == cell.text.isNull() && read.text == cell.text;
}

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
    // Which cells from the first row on the table holds, told once per cell.
    const std::uint32_t firstCell =
        grid.rowStart_.empty() ? 0 : grid.rowStart_[std::size_t(firstStored - grid.rowNumbers_.begin())];
    std::vector<bool> held(grid.cellValues_.size() - firstCell, false);
    for (auto row = firstStored; row != grid.rowNumbers_.end(); ++row) {
        const int r = int(*row);
        bool any = false;
        const auto [begin, end] = rowCells(r);
        for (auto i = begin; i < end; ++i) {
            if (grid.cellColumns_[i] < width && !isEmptyInTable(grid.cellValues_[i])) {
                any = true;
                held[i - firstCell] = true;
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
    // Appends where the values of grid row `r` are kept to `into`, one per
    // table column. Only a numeric column changes a value as it reads it.
    const auto readRow = [&](int r, std::vector<std::uint32_t> &into) {
        const std::size_t base = into.size();
        into.resize(base + columns, Table::kNoValue);
        const auto [begin, end] = rowCells(r);
        for (auto i = begin; i < end; ++i) {
            if (!held[i - firstCell])
                continue;
            const int col = grid.cellColumns_[i];
            const int position = positionOf[std::size_t(col)];
            const CellValue &v = grid.cellValues_[i];
            std::uint32_t &at = into[base + std::size_t(position)];
            const ColumnInfo &kind = grid.columns_[std::size_t(col)];
            // A number (not a number is empty) stays as it is in any column.
            if (kind.kind != ColumnKind::Numeric || (v.type == CellType::Number && v.text.isNull())) {
                at = i;
                continue;
            }
            CellValue read = asReadInColumn(v, kind, grid.date1904());
            if (read.type == CellType::Empty) {
                at = Table::kNoValue;
            } else if (sameValue(read, v)) {
                at = i;
            } else {
                at = Table::kConverted + std::uint32_t(t.converted_.size());
                t.converted_.push_back(std::move(read));
            }
        }
    };

    std::vector<std::uint32_t> labelRow;
    readRow(keptRows.front(), labelRow);
    for (std::size_t i = 0; i < labelRow.size(); ++i) {
        t.labels_ << cellText(t.valueAt(labelRow[i]), grid.column(t.gridColumns_[i]), grid.date1904());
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
    t.texts_ = std::make_unique<Table::ColumnTexts[]>(columns);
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

const CellValue &Table::valueAt(std::uint32_t at) const
{
    static const CellValue noValue;
    if (at < kConverted)
        return grid_->cellValues_[at];
    if (at == kNoValue)
        return noValue;
    return converted_[at - kConverted];
}

const CellValue &Record::value(int position) const
{
    const std::size_t columns = table_->gridColumns_.size();
    return table_->valueAt(table_->values_[std::size_t(index_) * columns + std::size_t(requirePosition(*table_, position))]);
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

const std::vector<QString> &Table::columnTexts(int position) const
{
    ColumnTexts &column = texts_[std::size_t(position)];
    if (column.made.load(std::memory_order_acquire))
        return column.texts;
    const std::lock_guard lock(column.making);
    if (!column.made.load(std::memory_order_relaxed)) {
        const std::size_t columns = gridColumns_.size();
        const ColumnInfo &kind = grid_->column(gridColumns_[std::size_t(position)]);
        column.texts.clear(); // what a failed making left
        column.texts.reserve(recordGridRows_.size());
        for (std::size_t r = 0; r < recordGridRows_.size(); ++r)
            column.texts.push_back(cellText(valueAt(values_[r * columns + std::size_t(position)]), kind, grid_->date1904()));
        column.made.store(true, std::memory_order_release);
    }
    return column.texts;
}

const QString &Record::text(int position) const
{
    return table_->columnTexts(requirePosition(*table_, position))[std::size_t(index_)];
}

const QString &Record::text(const QString &label) const
{
    return text(requiredColumn(*table_, label));
}

void LabelColumn::find()
{
    position_ = requiredColumn(*table_, *label_);
    texts_ = &table_->columnTexts(position_);
    gridColumn_ = table_->gridColumnAt(position_);
}

const QString &LabelColumn::text(const Record &record)
{
    if (record.table_ != table_)
        return record.text(*label_);
    if (!texts_)
        find();
    return (*texts_)[std::size_t(record.index_)];
}

const std::vector<QString> &LabelColumn::texts()
{
    if (!texts_)
        find();
    return *texts_;
}

const CellValue &LabelColumn::value(const Record &record)
{
    if (record.table_ != table_)
        return record.value(*label_);
    if (!texts_)
        find();
    return record.value(position_);
}

CellRef LabelColumn::cell(const Record &record)
{
    if (record.table_ != table_)
        return record.cell(*label_);
    if (!texts_)
        find();
    return CellRef::gridCell(record.gridRow(), gridColumn_);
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

int Table::gridColumnOf(const QString &label) const
{
    return gridColumns_[std::size_t(requiredColumn(*this, label))];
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

} // namespace tabrix
