#pragma once
// A sheet's table: the column-label row found from a begin row down, the
// records below it, and the labels' lookup.
#include "cell.h"
#include "report.h"
#include "sheet_grid.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tabrix {

// One table row. Values keep their grid column's kind.
class Record {
public:
    // Cell text by column label; the rightmost column wins for repeated
    // labels. Fails when the table has no such label. The text lives as
    // long as the table.
    const QString &text(const QString &label) const;
    // Cell text by 0-based position among the table's columns.
    const QString &text(int position) const;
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
    friend class LabelColumn;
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
    friend class LabelColumn;
    // The cell texts of one table column, every record's, made the first
    // time any of them is asked for (on whichever thread asks first): the
    // checks of a sheet read the same few columns again and again, and a
    // number's text costs far more to write than to keep.
    struct ColumnTexts {
        std::atomic<bool> made{false};
        std::mutex making;
        std::vector<QString> texts;
    };
    const std::vector<QString> &columnTexts(int position) const;

    const SheetGrid *grid_ = nullptr;
    std::vector<int> gridColumns_;           // grid column of each table column
    // Record values (one-space texts emptied), record after record, one per
    // table column, each as where it is kept: most are the grid's own cells
    // (an index into its cells), the values a numeric column changes are
    // kept here (kConverted + their index), an empty one is kNoValue. Four
    // bytes a value, where a copy of the cell would take 24.
    std::vector<std::uint32_t> values_;
    std::vector<CellValue> converted_;
    static constexpr std::uint32_t kConverted = 0x80000000u;
    static constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;
    const CellValue &valueAt(std::uint32_t at) const;
    std::vector<int> recordGridRows_;          // grid row of each record
    QStringList labels_;
    QHash<QString, int> positionOfLabel_;    // the rightmost column of each label
    quint64 id_ = 0;                         // unique among the tables of a process
    std::unique_ptr<ColumnTexts[]> texts_;   // one per table column
};

// One labelled column of a table, for a pass that reads it record after
// record: the label is looked up the first time a record asks for its text,
// so a table without the label fails just where `Record::text` would, and
// every later record costs an index.
class LabelColumn {
public:
    // `label` must outlive the column (the checks' label constants do).
    LabelColumn(const Table &table, const QString &label) : table_(&table), label_(&label) {}
    // The record's cell text, as `Record::text(label)`. The record must be
    // one of the table's.
    const QString &text(const Record &record);
    // The record's cell of the column, as `Record::cell(label)`.
    CellRef cell(const Record &record);
    // The record's value, as `Record::value(label)`.
    const CellValue &value(const Record &record);
    // Every record's text, record after record.
    const std::vector<QString> &texts();

private:
    void find();
    const Table *table_;
    const QString *label_;
    int position_ = -1;
    int gridColumn_ = -1;
    const std::vector<QString> *texts_ = nullptr;
};

// Table extraction with begin row N; fails when nothing remains. The table
// refers to `grid`, which must outlive it.
Table extractTable(const SheetGrid &grid, int beginRow);

} // namespace tabrix
