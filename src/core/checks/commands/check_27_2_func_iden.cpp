/*
 * Gathers, sheet by sheet, the values of the rows whose cleaned name is "功能标识" and judges them as
 * one list. Repeats are counted first, on the texts as read; then each value is cleaned and taken
 * through the form rules in record order. The rules share one optional: the first value to pass
 * them fixes the byte count that later values are compared with, so the order of the records
 * affects the findings.
 */
#include "checks/commands/check_27_2_func_iden.h"
#include "line_text.h"

#include "checks/commands/hex_text.h"
#include "checks/commands/ts_27.h"
#include "workbook.h"

#include <QHash>
#include <optional>

namespace tabrix::check_27_2_func_iden {

namespace {

const QString kEventLabel = QStringLiteral("事件名称");
const QString kNameLabel = QStringLiteral("功能标识/参数名");
const QString kValueLabel = QStringLiteral("值(H)");
const QString kFunctionIdentifier = QStringLiteral("功能标识");

// Cell values that count as the same value: same kind and same text. All
// empty cells are one value.
QString repeatKey(const FunctionIdentifier &fid)
{
    // The key is built before cleaning: "A1H" and "A1 H" count as two values, and so do cells of
    // different types with equal text.
    return QString::number(int(fid.value->type)) + QLatin1Char('|') + fid.text;
}

void reportRepeats(ReportSink &sink, const QString &code, const std::vector<FunctionIdentifier> &values)
{
    QHash<QString, int> counts;
    // Keeps the report in record order, which a QHash does not give. The pointers stay valid
    // because `values` is not changed here.
    std::vector<const FunctionIdentifier *> firstOccurrences;
    for (const FunctionIdentifier &fid : values) {
        int &count = counts[repeatKey(fid)];
        if (count++ == 0)
            firstOccurrences.push_back(&fid);
    }
    for (const FunctionIdentifier *fid : firstOccurrences) {
        const int count = counts.value(repeatKey(*fid));
        if (count > 1)
            sink.line(line_text(u"注入代号'%1'的功能标识取值'%2'出现'%3'次").arg(code, fid->text).arg(count),
                      fid->cell);
    }
}

// The sheet's byte count, fixed by its first valid identifier.
struct FirstValid {
    QString value;
    int bytes = 0;
};

// Applies the form rules to one value; reports the first rule it breaks.
void checkValue(ReportSink &sink, const QString &code, const FunctionIdentifier &fid,
                std::optional<FirstValid> &first)
{
    // Made only for a line or a failure: most values break no rule.
    const auto prefix = [&]() -> QString { return line_text(u"注入代号'%1'的功能标识取值").arg(code); };
    // Cleaning works on a copy, so `fid.text` stays as read.
    QString value = fid.text;
    const auto report = [&](const QString &text) { sink.line(text, fid.cell); };

    if (ts_27::removeCarriageReturns(value))
        report(prefix() + line_text(u"'%1'包含有换行符").arg(value));
    if (value.contains(QLatin1Char(' '))) {
        // Reported before the removal, so that the line still shows the spaces.
        report(prefix() + line_text(u"'%1'包含有空格符").arg(value));
        ts_27::removeSpaces(value);
    }
    // Asked before the call below, so that a cell counted as empty gets its own line and ends this
    // value alone.
    if (isEmptyCellText(value)) {
        report(prefix() + line_text(u"为'%1'").arg(value));
        return;
    }
    ts_27::requireNotEmptyAfterCleaning(value, prefix);
    if (!hex_text::endsWithH(value)) {
        report(prefix() + line_text(u"'%1'最后一个字符不是'H'").arg(value));
        return;
    }
    if (value != value.toUpper()) {
        report(prefix() + line_text(u"'%1'未大写").arg(value));
        return;
    }
    // Lower-case letters have already ended the check above, so "a1H" is reported for its case and
    // not for its characters.
    if (hex_text::firstNonHexCharacter(hex_text::withoutLastCharacter(value))) {
        report(prefix() + line_text(u"'%1'有字符超出0~F，不是正确的十六进制格式").arg(value));
        return;
    }
    // The length includes the final "H": 2 bytes are four digits and "H", so 5 characters still
    // pass and "12345H" with 6 does not.
    const int length = ts_27::characterCount(value);
    if (length > 5) {
        report(prefix() + line_text(u"'%1'超过2字节").arg(value));
        return;
    }
    // With "H" counted, whole bytes give an odd length: "A1BH" has 4 characters, thus three
    // digits, and is reported.
    if (length % 2 == 0) {
        report(line_text(u"注入代号'%1'的功能标识取值(包含H)'%2'不是奇数个字符").arg(code, value));
        return;
    }
    // Integer division drops the "H": "A1H" gives 3 / 2 = 1, "00A1H" gives 5 / 2 = 2.
    const int bytes = length / 2;
    if (!first) {
        first = FirstValid{value, bytes};
        return;
    }
    // A differing value does not replace the first: after "A1H", both "00A2H" and "00A3H" are
    // reported.
    if (bytes != first->bytes)
        report(prefix()
               + line_text(u"'%1'字节数'%2'与第一个合法的功能标识取值'%3'的字节数'%4'不同")
                     .arg(value)
                     .arg(bytes)
                     .arg(first->value)
                     .arg(first->bytes));
}

} // namespace

void func_iden_check(ReportSink &sink, const QString &code, const std::vector<FunctionIdentifier> &values)
{
    if (values.empty()) {
        sink.line(line_text(u"注入代号'%1'没有功能标识").arg(code));
        return;
    }
    reportRepeats(sink, code, values);
    std::optional<FirstValid> first;
    for (const FunctionIdentifier &fid : values)
        checkValue(sink, code, fid, first);
}

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    ts_27::forEachCommandSheet(sink, workbook, false, [&](int, const SheetGrid &grid, const QString &code) {
        const Table &table = grid.table(ts_27::kTableBeginRow);
        for (const QString &label : {kEventLabel, kNameLabel, kValueLabel})
            table.require(label);

        // Holds pointers to cell values beyond the life of each `record`, so the cells must stay
        // in place until the check below is done.
        std::vector<FunctionIdentifier> values;
        for (int i = 0; i < table.recordCount(); ++i) {
            const Record record = table.record(i);
            // The name is cleaned without a line, just to find the row.
            QString name = record.text(kNameLabel);
            ts_27::removeCarriageReturns(name);
            ts_27::removeSpaces(name);
            if (name == kFunctionIdentifier)
                values.push_back({&record.value(kValueLabel), record.text(kValueLabel), record.cell(kValueLabel)});
        }
        func_iden_check(sink, code, values);
    });
}

} // namespace tabrix::check_27_2_func_iden
