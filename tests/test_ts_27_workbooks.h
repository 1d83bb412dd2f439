#pragma once
// Small command workbooks in memory for the tests of the whole-workbook and
// joint checks of forms 27.1-27.4: a 47-column grid with the header cells in
// their places and, when given, a table at grid row 9 closed by a remark row.
#include "workbook.h"

#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace tabrix::test27 {

// A text cell, or the empty cell for "".
inline CellValue cell(const QString &text)
{
    return text.isEmpty() ? CellValue::empty() : CellValue::ofText(text);
}

// A table row of texts, "" for an empty cell.
inline std::vector<CellValue> row(const QStringList &texts)
{
    std::vector<CellValue> out;
    for (const QString &t : texts)
        out.push_back(cell(t));
    return out;
}

struct Sheet {
    QString code = QStringLiteral("0423-A1-C1-01");   // 注入代号 Y7
    QString length = QStringLiteral("0AH");           // 指令数据长度 AQ8
    QString dataType = QStringLiteral("C1H");         // 数据类型标识符 I9
    QString sequenceCount = QStringLiteral("0H~3FFFH"); // 指令序列计数 AE8
    QString auxiliaryCount = QStringLiteral("0H");    // 辅助序列计数 AO9
    QStringList labels;                               // table column labels; none: no table
    std::vector<std::vector<CellValue>> records;      // table records
    int width = kFormWidth;
    int height = -1; // cut the grid to this many rows (-1: keep all)
    // Other header cells, by grid position.
    std::map<std::pair<int, int>, CellValue> extra;

    Sheet &withTable(const QStringList &l, std::vector<std::vector<CellValue>> r)
    {
        labels = l;
        records = std::move(r);
        return *this;
    }
};

inline SheetGrid grid(const QString &name, const Sheet &s)
{
    std::vector<std::vector<CellValue>> rows(9);
    const auto put = [&](int r, int c, const CellValue &v) {
        auto &cells = rows[std::size_t(r)];
        if (int(cells.size()) <= c)
            cells.resize(std::size_t(c) + 1);
        cells[std::size_t(c)] = v;
    };
    put(0, 0, cell(QStringLiteral("接口数据单")));
    put(5, 24, cell(s.code));
    put(6, 42, cell(s.length));
    put(7, 8, cell(s.dataType));
    put(6, 30, cell(s.sequenceCount));
    put(7, 40, cell(s.auxiliaryCount));
    for (const auto &[at, v] : s.extra)
        put(at.first, at.second, v);
    if (!s.labels.isEmpty()) {
        rows.push_back(row(s.labels));
        for (const auto &r : s.records)
            rows.push_back(r);
        rows.push_back({cell(QStringLiteral("备注：无"))});
    }
    if (s.height >= 0 && std::size_t(s.height) < rows.size())
        rows.resize(std::size_t(s.height));
    return SheetGrid::fromRows(name, rows, s.width);
}

// A workbook of `form` ("27.2"; "" gives a first sheet without a form
// number): the first sheet is named "接口数据单{form}", later ones get " (k)".
inline Workbook workbook(const QString &form, const std::vector<Sheet> &sheets,
                         const QString &path = QStringLiteral("/ids/command.xls"))
{
    Workbook wb;
    wb.path = path;
    const QString first = form.isEmpty() ? QStringLiteral("Sheet1") : QStringLiteral("接口数据单") + form;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        wb.sheets.push_back(grid(i == 0 ? first : first + QStringLiteral(" (%1)").arg(i + 1), sheets[i]));
    return wb;
}

} // namespace tabrix::test27
