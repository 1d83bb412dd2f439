#pragma once
// Test-only builders of packet-form sheets (forms 29, 30, 31) in the layout
// the exporting tool writes: header cells above a table that begins with its
// column labels and ends with one remark row. Sheets become in-memory grids
// or .xls files (through xls_builder.h), so fixtures stay small and each
// test shows the cells it is about.
#include "cell.h"
#include "workbook.h"
#include "xls_builder.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace tabrix::test::packets {

// One cell at a grid position; grid row -1 is the label row.
struct Cell {
    int row;
    int col;
    CellValue value;
};

// A cell content as tests write it: a text, a number, or nothing at all.
struct Value {
    CellValue cell;
    Value(const char *text) : cell(CellValue::ofText(QString::fromUtf8(text))) {}
    Value(const QString &text) : cell(CellValue::ofText(text)) {}
    Value(double number) : cell(CellValue::ofNumber(number)) {}
    Value(int number) : cell(CellValue::ofNumber(number)) {}
    static Value none() { return Value(CellValue{}); }

private:
    explicit Value(CellValue c) : cell(std::move(c)) {}
};

struct Sheet {
    QString name;
    std::vector<Cell> cells;

    Sheet &set(int gridRow, int col, const Value &v)
    {
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [&](const Cell &c) { return c.row == gridRow && c.col == col; }),
                    cells.end());
        if (v.cell.type != CellType::Empty)
            cells.push_back({gridRow, col, v.cell});
        return *this;
    }
    // The label row's first cell (form 30 names its form there).
    Sheet &title(const QString &text) { return set(-1, 0, text); }
    // Removes every cell of one grid column (a table column disappears).
    Sheet &dropColumn(int col)
    {
        cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.col == col; }),
                    cells.end());
        return *this;
    }
    // Removes every cell at or below `gridRow`.
    Sheet &cutFrom(int gridRow)
    {
        cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.row >= gridRow; }),
                    cells.end());
        return *this;
    }
    int width() const
    {
        int w = 0;
        for (const Cell &c : cells)
            w = std::max(w, c.col + 1);
        return w;
    }
};

// The grid the program builds from the sheet (no file involved).
inline SheetGrid toGrid(const Sheet &sheet)
{
    std::vector<std::vector<CellValue>> rows;
    CellValue labelFirst;
    for (const Cell &c : sheet.cells) {
        if (c.row < 0) {
            if (c.col == 0)
                labelFirst = c.value;
            continue;
        }
        if (rows.size() <= std::size_t(c.row))
            rows.resize(std::size_t(c.row) + 1);
        auto &row = rows[std::size_t(c.row)];
        if (row.size() <= std::size_t(c.col))
            row.resize(std::size_t(c.col) + 1);
        row[std::size_t(c.col)] = c.value;
    }
    return SheetGrid::fromRows(sheet.name, rows, sheet.width(), labelFirst);
}

inline Workbook toWorkbook(const std::vector<Sheet> &sheets, const QString &path = QStringLiteral("mem.xls"))
{
    Workbook wb;
    wb.path = path;
    for (const Sheet &s : sheets)
        wb.sheets.push_back(toGrid(s));
    return wb;
}

// The sheets as an Excel 97-2003 file.
inline QByteArray xlsBytes(const std::vector<Sheet> &sheets)
{
    namespace b = tabrix::test::xlsb;
    std::vector<b::SheetSpec> specs;
    for (const Sheet &s : sheets) {
        std::vector<Cell> cells = s.cells;
        std::stable_sort(cells.begin(), cells.end(),
                         [](const Cell &x, const Cell &y) { return x.row != y.row ? x.row < y.row : x.col < y.col; });
        QByteArray body;
        for (const Cell &c : cells) {
            const int excelRow = c.row + 1; // 0-based; grid row r is Excel row r + 2
            if (c.value.type == CellType::Text)
                body += b::label(excelRow, c.col, c.value.text);
            else if (c.value.type == CellType::Number)
                body += b::number(excelRow, c.col, c.value.number);
        }
        specs.push_back(b::SheetSpec{s.name, body});
    }
    return b::xlsFile(b::workbookStream(b::xfTable(), specs));
}

inline bool writeXls(const QString &path, const std::vector<Sheet> &sheets)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(xlsBytes(sheets)) >= 0;
}

// "接口数据单{form}" for the first sheet, "接口数据单{form} ({n})" after it.
inline QString sheetName(const QString &form, int index)
{
    const QString base = QStringLiteral("接口数据单") + form;
    return index == 0 ? base : QStringLiteral("%1 (%2)").arg(base).arg(index + 1);
}

constexpr int kRemarkColumn = 46; // AU: the last column of a form sheet

// Puts a table at `beginRow`: labels at the given columns plus 备注 in AU,
// the records, then one remark row.
inline void putTable(Sheet &sheet, int beginRow, const std::vector<std::pair<int, QString>> &labels,
                     const std::vector<std::vector<Value>> &records)
{
    for (const auto &[col, label] : labels)
        sheet.set(beginRow, col, label);
    sheet.set(beginRow, kRemarkColumn, QStringLiteral("备注"));
    int row = beginRow + 1;
    for (const auto &record : records) {
        for (std::size_t i = 0; i < record.size() && i < labels.size(); ++i)
            sheet.set(row, labels[i].first, record[i]);
        ++row;
    }
    sheet.set(row, 0, QStringLiteral("备注：无"));
}

// ---------------------------------------------------------------- form 30

struct Segment {
    Value start;
    Value end;
    Value length;
    Value code = "SEG";
    Value name = "数据段";
};

// Segment table columns of form 30.
inline const std::vector<std::pair<int, QString>> &form30Labels()
{
    static const std::vector<std::pair<int, QString>> labels = {
        {1, QStringLiteral("数据段代号")}, {2, QStringLiteral("数据段名称")},   {3, QStringLiteral("起始字节")},
        {4, QStringLiteral("结束字节")},   {5, QStringLiteral("数据段长度(B)")},
    };
    return labels;
}

inline Sheet form30Sheet(const QString &name, const Value &code, const Value &id, const Value &packetLength,
                         const std::vector<Segment> &segments)
{
    Sheet s{name, {}};
    s.title(QStringLiteral("接口数据单30　数据包格式"));
    s.set(5, 14, QStringLiteral("包代号")).set(5, 15, code);
    s.set(5, 43, QStringLiteral("包标识")).set(5, 44, id);
    s.set(6, 4, QStringLiteral("包长度")).set(6, 5, packetLength);
    std::vector<std::vector<Value>> records;
    for (const Segment &seg : segments)
        records.push_back({seg.code, seg.name, seg.start, seg.end, seg.length});
    putTable(s, 7, form30Labels(), records);
    return s;
}

// ---------------------------------------------------------------- form 29

struct Packet {
    Value code;
    Value id;
    Value length;
};

inline Sheet form29Sheet(const QString &name, const std::vector<Packet> &packets)
{
    Sheet s{name, {}};
    s.title(QStringLiteral("接口数据单29　数据包列表"));
    std::vector<std::vector<Value>> records;
    for (const Packet &p : packets)
        records.push_back({p.code, p.id, p.length});
    putTable(s, 7, {{2, QStringLiteral("包代号")}, {3, QStringLiteral("包标识")}, {5, QStringLiteral("包长度(B)")}},
             records);
    return s;
}

// ---------------------------------------------------------------- form 31

// One data segment of a packet: packet code in F8, data length in AF7 (its
// column also holds the label 所属数据段, so it is a text column), and a
// parameter table with one parameter without formula.
inline Sheet form31Sheet(const QString &name, const Value &code, const Value &dataLength)
{
    Sheet s{name, {}};
    s.title(QStringLiteral("接口数据单31　遥测源包参数"));
    s.set(5, 30, QStringLiteral("数据长度")).set(5, 31, dataLength);
    s.set(6, 4, QStringLiteral("包代号")).set(6, 5, code);
    s.set(6, 31, QStringLiteral("所属数据段")).set(6, 43, QStringLiteral("数据段"));
    putTable(s, 7,
             {{0, QStringLiteral("参数代号")}, {3, QStringLiteral("路号(B)")}, {12, QStringLiteral("转换公式")}},
             {{"TM01/0-0", "0-0", "/"}});
    return s;
}

} // namespace tabrix::test::packets
