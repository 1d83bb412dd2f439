#pragma once
// Reader for Excel 97-2003 workbooks (BIFF8 inside an OLE2 compound file).
// Gives every worksheet (hidden ones included, charts and macro sheets left
// out) in workbook order with its cells. Everything is bounds-checked: a
// damaged file fails with a Failure whose description names the file.
#include "cell.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tabrix {

class SheetGrid;

struct RawCell {
    std::uint32_t row = 0; // 0-based Excel row (0 = Excel row 1)
    std::uint16_t col = 0; // 0-based Excel column (0 = A)
    CellValue value;
};

// The cells of one sheet in the order they were added. Values and columns
// are kept apart, the way a grid keeps its cells, and rows once for each run
// of cells in the same row: a grid built from a sheet whose cells come in
// row and column order (what spreadsheet programs write) takes them over
// whole instead of copying them cell by cell. Reading a cell gives a copy of
// it.
class RawCellList {
public:
    RawCellList() = default;
    RawCellList(std::initializer_list<RawCell> cells) { assign(cells.begin(), cells.end()); }
    template <class It>
    void assign(It first, It last)
    {
        clear();
        for (; first != last; ++first)
            push_back(*first);
    }

    void reserve(std::size_t n)
    {
        columns_.reserve(n);
        values_.reserve(n);
    }
    void clear()
    {
        runs_.clear();
        columns_.clear();
        values_.clear();
    }
    void push_back(const RawCell &c) { add(c.row, c.col, CellValue(c.value)); }
    void add(std::uint32_t row, std::uint16_t col, CellValue &&v)
    {
        addPosition(row, col);
        values_.push_back(std::move(v));
    }
    // A text cell, its value made in place: the most common cell of all.
    void addText(std::uint32_t row, std::uint16_t col, const QString &text)
    {
        addPosition(row, col);
        CellValue &v = values_.emplace_back();
        v.type = CellType::Text;
        v.text = QString(text); // a copy and a swap, both inline
    }

    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    // A copy: an edit goes through value(i).
    const RawCell operator[](std::size_t i) const { return {rowOf(i), columns_[i], values_[i]}; }
    RawCell at(std::size_t i) const
    {
        if (i >= size())
            throw std::out_of_range("RawCellList::at");
        return (*this)[i];
    }
    // The value of cell i, to be completed in place.
    CellValue &value(std::size_t i) { return values_[i]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RawCell;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RawCell;
        const_iterator() = default;
        const_iterator(const RawCellList *list, std::size_t i) : list_(list), i_(i) {}
        RawCell operator*() const { return (*list_)[i_]; }
        const_iterator &operator++()
        {
            ++i_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const RawCellList *list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class SheetGrid;
    // Cells [first, the next run's first) are in `row`.
    struct RowRun {
        std::uint32_t row;
        std::uint32_t first;
    };
    // Where the cells of run `run` end: the next run's first cell.
    std::size_t runEnd(std::size_t run) const { return run + 1 < runs_.size() ? runs_[run + 1].first : size(); }
    void addPosition(std::uint32_t row, std::uint16_t col)
    {
        if (runs_.empty() || runs_.back().row != row)
            runs_.push_back({row, std::uint32_t(values_.size())});
        columns_.push_back(col);
    }
    std::uint32_t rowOf(std::size_t i) const
    {
        std::size_t low = 0, high = runs_.size(); // the last run whose first is at most i
        while (high - low > 1) {
            const std::size_t mid = (low + high) / 2;
            (runs_[mid].first <= i ? low : high) = mid;
        }
        return runs_[low].row;
    }
    std::vector<RowRun> runs_;
    std::vector<std::uint16_t> columns_;
    std::vector<CellValue> values_;
};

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

// Whether a reading keeps the sheets' merged areas. Only a view of a sheet
// shows them, and a large folder's sheets have millions: a check run goes
// without, and then they are not even read.
enum class MergedAreas { Kept, Dropped };

// Reads the file at `path`, which must be a regular file (a link to one is
// followed) of at most kMaxXlsFileSize bytes; throws Failure on any problem.
RawWorkbook readXlsFile(const QString &path, MergedAreas merged = MergedAreas::Kept);
// Reads workbook bytes already in memory; `displayName` names the file in
// failure descriptions.
RawWorkbook readXlsBytes(const QByteArray &bytes, const QString &displayName,
                         MergedAreas merged = MergedAreas::Kept);

} // namespace tabrix
