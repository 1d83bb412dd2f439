#pragma once
// Helpers of the export tests: form sheets built in memory, a fixed clock,
// and the written .xlsx files read back.
#include "export.h"
#include "workbook.h"
#include "xlsx_read_back.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace tabrix::test {

// One form sheet: header cells at grid positions and a table of 参数名称 and
// 值 from `tableRow` on (label row, records, then a closing remark row).
struct FormSheet {
    QString name;
    int width = kFormWidth;
    int tableRow = 7;
    QString valueLabel = QStringLiteral("值");
    std::map<std::pair<int, int>, CellValue> cells;
    std::vector<std::pair<CellValue, CellValue>> records;

    FormSheet &cell(int row, int col, const QString &text) { return value(row, col, CellValue::ofText(text)); }
    FormSheet &value(int row, int col, const CellValue &v)
    {
        cells[{row, col}] = v;
        return *this;
    }
    FormSheet &record(const QString &name, const QString &val)
    {
        return record(name.isEmpty() ? CellValue::empty() : CellValue::ofText(name),
                      val.isEmpty() ? CellValue::empty() : CellValue::ofText(val));
    }
    FormSheet &record(const CellValue &name, const CellValue &val)
    {
        records.emplace_back(name, val);
        return *this;
    }

    static constexpr int kNameCol = 2;
    static constexpr int kValueCol = 10;

    SheetGrid grid() const
    {
        std::vector<std::vector<CellValue>> rows(size_t(tableRow + int(records.size()) + 2),
                                                 std::vector<CellValue>(size_t(kFormWidth)));
        for (const auto &[pos, v] : cells) {
            if (size_t(pos.first) >= rows.size())
                rows.resize(size_t(pos.first) + 1, std::vector<CellValue>(size_t(kFormWidth)));
            rows[size_t(pos.first)][size_t(pos.second)] = v;
        }
        rows[size_t(tableRow)][kNameCol] = CellValue::ofText(QStringLiteral("参数名称"));
        rows[size_t(tableRow)][kValueCol] = CellValue::ofText(valueLabel);
        for (size_t i = 0; i < records.size(); ++i) {
            rows[size_t(tableRow) + 1 + i][kNameCol] = records[i].first;
            rows[size_t(tableRow) + 1 + i][kValueCol] = records[i].second;
        }
        rows.back()[kNameCol] = CellValue::ofText(QStringLiteral("备注：表尾"));
        return SheetGrid::fromRows(name, rows, width);
    }
};

inline QString pageCell(int page, int total)
{
    return QStringLiteral("第%1页，共%2页").arg(page).arg(total);
}

// Form-31 sheet: device, page, device code, packet code, CCSDS packet name,
// payload source packet name.
inline FormSheet sheet31(const QString &name, const QString &ccsds, const QString &payload, int page = 1,
                         const QString &packetCode = QStringLiteral("PK01"))
{
    FormSheet s;
    s.name = name;
    s.cell(0, 27, QStringLiteral("DEV")).cell(0, 34, pageCell(page, 9)).cell(2, 27, QStringLiteral("D01"));
    s.cell(6, 5, packetCode).cell(6, 17, ccsds).cell(6, 43, payload);
    return s;
}

// Form-27.x sheet of one command.
inline FormSheet sheet27(const QString &name, const QString &code, const QString &page,
                         const QString &domain = QStringLiteral("0C23H"))
{
    FormSheet s;
    s.name = name;
    s.tableRow = 9;
    s.cell(0, 27, QStringLiteral("DEV")).cell(0, 34, page).cell(5, 24, code).cell(6, 6, domain);
    s.cell(6, 42, QStringLiteral("0AH")).cell(7, 8, QStringLiteral("C1H")).cell(7, 24, QStringLiteral("A1H"));
    return s;
}

inline Workbook workbookOf(const QString &path, const QString &form, std::vector<FormSheet> sheets)
{
    Workbook wb;
    wb.path = path;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i == 0)
            sheets[i].name = QStringLiteral("接口数据单") + form;
        wb.sheets.push_back(sheets[i].grid());
    }
    return wb;
}

inline LocalStamp fixedStamp()
{
    return {QDate(2021, 11, 17), QTime(14, 30, 15), 123456};
}
inline const QString kStamp = QStringLiteral("20211117-143015.123456");

// Workbooks by path, and the fixed clock.
inline ExportEnvironment environmentOf(std::map<QString, Workbook> books)
{
    ExportEnvironment env;
    env.workbookAt = [books = std::move(books)](const QString &path) {
        const auto it = books.find(path);
        return std::make_shared<const Workbook>(it == books.end() ? loadWorkbook(path) : it->second);
    };
    env.now = fixedStamp;
    return env;
}

// A written file as the .xlsx reader reads it (xlsx_read_back.h): sheet
// names and every row of the first sheet; a cell that is not a text reads
// "<type:value>" so a comparison shows it.
struct ReadBack {
    QStringList sheetNames;
    std::vector<QStringList> rows; // of the first sheet
    QString error;
};

inline ReadBack readXlsx(const QString &path)
{
    const XlsxJson read = readWorkbooks({path});
    ReadBack out;
    out.error = read.error;
    const QJsonArray sheets = read.json.array().at(0).toObject().value(QStringLiteral("sheets")).toArray();
    for (const QJsonValue &s : sheets)
        out.sheetNames << s.toObject().value(QStringLiteral("name")).toString();
    if (sheets.isEmpty())
        return out;
    for (const QJsonValue &row : sheets.at(0).toObject().value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray()) {
            const QJsonArray kv = c.toArray();
            const QString type = kv.at(0).toString();
            cells << (type == QLatin1String("s") ? kv.at(1).toString()
                                                 : QStringLiteral("<%1:%2>").arg(type, kv.at(1).toVariant().toString()));
        }
        out.rows.push_back(cells);
    }
    return out;
}

// The .xlsx files of a folder, sorted by name.
inline QStringList xlsxFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
}

} // namespace tabrix::test
