#pragma once
// Parameter sheets of forms 25 and 31 built in memory for the tests of the
// parameter sheet check and the bit continuity check.
#include "workbook.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tabrix::test {

// One table record by column. Every text is a cell text as written; an
// empty text leaves the cell empty ("nan"). The defaults make a valid
// one-byte decimal range parameter.
struct Param {
    QString code = QStringLiteral("TM01");
    QString sub = QStringLiteral("/");
    QString luhao = QStringLiteral("0-0");
    QString dataType = QStringLiteral("单字节");
    QString display = QStringLiteral("十进制");
    QString valueType = QStringLiteral("字节/范围");
    QString startBit = QStringLiteral("/");
    QString endBit = QStringLiteral("/");
    QString formula = QStringLiteral("/");
    QString value = QStringLiteral("/");
    QString lower = QStringLiteral(">=0");
    QString upper = QStringLiteral("<=255");
};

// Table columns: label, grid column.
inline const QStringList &paramLabels()
{
    static const QStringList labels{
        QStringLiteral("参数代号"), QStringLiteral("子代号"), QStringLiteral("路号(B)"), QStringLiteral("数据类型"),
        QStringLiteral("显示格式"), QStringLiteral("值类型"),  QStringLiteral("起始位"), QStringLiteral("结束位"),
        QStringLiteral("转换公式"), QStringLiteral("值"),      QStringLiteral("下限"),   QStringLiteral("上限")};
    return labels;
}
enum ParamColumn { ColCode, ColSub, ColLuhao, ColDataType, ColDisplay, ColValueType, ColStartBit, ColEndBit, ColFormula,
                   ColValue, ColLower, ColUpper };

inline QStringList textsOf(const Param &p)
{
    return {p.code,     p.sub,    p.luhao,   p.dataType, p.display, p.valueType,
            p.startBit, p.endBit, p.formula, p.value,    p.lower,   p.upper};
}

// Form-31 header cells.
struct PacketHeader {
    QString packetCode = QStringLiteral("TMPK01");
    QString dataLength = QStringLiteral("1");
    QString segment = QStringLiteral("电源分系统遥测");
};

inline CellValue textCell(const QString &text)
{
    return text.isEmpty() ? CellValue::empty() : CellValue::ofText(text);
}

struct SheetSpec {
    std::vector<Param> records;
    PacketHeader header = {};
    int width = kFormWidth;
    QStringList labels = paramLabels(); // a label may be replaced to drop a column
};

// One sheet: the table begins at grid row 6 (form 25) or 7 (form 31) and
// ends with a remark row; form-31 sheets carry the packet header above it.
// Header columns hold a text label too, so their numbers read as written.
inline SheetGrid paramSheet(const QString &form, const QString &name, const SheetSpec &spec)
{
    const bool form31 = form == QLatin1String("31");
    const int begin = form31 ? 7 : 6;
    std::vector<std::vector<CellValue>> rows(std::size_t(begin), std::vector<CellValue>(std::size_t(spec.width)));
    const auto put = [&](int row, int col, const QString &text) {
        if (col < spec.width)
            rows[std::size_t(row)][std::size_t(col)] = textCell(text);
    };
    if (form31) {
        put(4, 31, QStringLiteral("数据长度(B)"));
        put(5, 31, spec.header.dataLength);
        put(5, 5, QStringLiteral("包代号"));
        put(6, 5, spec.header.packetCode);
        put(5, 43, QStringLiteral("所属数据段"));
        put(6, 43, spec.header.segment);
    }
    std::vector<CellValue> labelRow(std::size_t(spec.width));
    for (int c = 0; c < spec.labels.size(); ++c)
        labelRow[std::size_t(c)] = textCell(spec.labels[c]);
    rows.push_back(labelRow);
    for (const Param &p : spec.records) {
        std::vector<CellValue> row(std::size_t(spec.width));
        const QStringList texts = textsOf(p);
        for (int c = 0; c < texts.size(); ++c)
            row[std::size_t(c)] = textCell(texts[c]);
        rows.push_back(row);
    }
    std::vector<CellValue> remark(std::size_t(spec.width));
    remark[0] = CellValue::ofText(QStringLiteral("备注：路号从0开始编号"));
    rows.push_back(remark);
    return SheetGrid::fromRows(name, rows, spec.width);
}

// A workbook of the form with one sheet per spec, named as the IDS tool
// names them.
inline Workbook paramWorkbook(const QString &form, const std::vector<SheetSpec> &sheets)
{
    Workbook wb;
    wb.path = QStringLiteral("/ids/%1.xls").arg(form);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const QString name = QStringLiteral("接口数据单") + form + (i == 0 ? QString() : QStringLiteral(" (%1)").arg(i + 1));
        wb.sheets.push_back(paramSheet(form, name, sheets[i]));
    }
    return wb;
}

// Excel row of the i-th record (0-based) of a sheet of the form.
inline int recordExcelRow(const QString &form, int i)
{
    return (form == QLatin1String("31") ? 7 : 6) + 1 + i + 2;
}

} // namespace tabrix::test
