#pragma once
// Command sheets for the tests of the command-form checks: a 47-column grid
// with the four header fields in their cells and, when given, an event table
// at grid row 9 with its eight columns, a 说明 column and a closing remark row.
#include "workbook.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tabrix::test {

// Table columns in order; the event table's labels.
inline const QStringList kEventLabels = {"序号", "事件名称", "功能标识/参数名", "字节数",
                                         "值类型", "值(H)", "下限", "上限", "说明"};

// One event table row: texts by column, "" for an empty cell; missing
// trailing columns are empty.
using EventRow = QStringList;

struct CommandSheet {
    QString code = QStringLiteral("0423-A1-C1-01");
    QString domain = QStringLiteral("0C23H");
    QString dtype = QStringLiteral("C1H");
    QString psub = QStringLiteral("A1H");
    std::vector<EventRow> events;      // records of the event table
    bool withTable = true;             // label row and remark row at row 9 on
    QStringList labels = kEventLabels; // the table's column labels
    int width = kFormWidth;
    int headerRows = 9; // grid rows above the table
};

inline CellValue cellOf(const QString &text)
{
    return text.isEmpty() ? CellValue::empty() : CellValue::ofText(text);
}

inline SheetGrid commandGrid(const CommandSheet &s)
{
    std::vector<std::vector<CellValue>> rows(std::size_t(s.headerRows));
    const auto put = [&](int row, int col, const QString &text) {
        if (row >= int(rows.size()))
            return;
        auto &r = rows[std::size_t(row)];
        if (int(r.size()) <= col)
            r.resize(std::size_t(col) + 1);
        r[std::size_t(col)] = CellValue::ofText(text);
    };
    put(0, 0, QStringLiteral("接口数据单"));
    put(5, 24, s.code);
    put(6, 6, s.domain);
    put(7, 8, s.dtype);
    put(7, 24, s.psub);
    if (s.withTable) {
        std::vector<CellValue> labels;
        for (const QString &l : s.labels)
            labels.push_back(cellOf(l));
        rows.push_back(labels);
        for (const EventRow &e : s.events) {
            std::vector<CellValue> r;
            for (const QString &t : e)
                r.push_back(cellOf(t));
            rows.push_back(r);
        }
        rows.push_back({CellValue::ofText(QStringLiteral("备注：无"))});
    }
    return SheetGrid::fromRows(QStringLiteral("接口数据单27.2"), rows, s.width);
}

inline Workbook commandWorkbook(const std::vector<CommandSheet> &sheets)
{
    Workbook wb;
    wb.path = QStringLiteral("/ids/27.xls");
    for (const CommandSheet &s : sheets)
        wb.sheets.push_back(commandGrid(s));
    return wb;
}

} // namespace tabrix::test
