/*
 * Collects the text cells of the serial column of each sheet, cleans them one by one and then
 * reports those that occur more than once. Repeats are counted on the cleaned text, so cleaning
 * has to come first. Serials are compared as text, not as numbers: "1" and "01" are different.
 */
#include "checks/commands/check_27_event_serial.h"
#include "line_text.h"

#include "checks/commands/ts_27.h"
#include "workbook.h"

#include <QHash>
#include <algorithm>

namespace tabrix::check_27_event_serial {

namespace {

const QString kSerialLabel = QStringLiteral("序号");

bool onlyDigits(const QString &text)
{
    // True for an empty text as well, so a serial that cleaning empties gets no character line.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Cleans one serial, reporting what it removes and a character other than
// the digits; returns the cleaned serial.
QString cleanSerial(ReportSink &sink, const QString &code, const Serial &serial)
{
    QString text = serial.text;
    // The test removes the characters before the line is built, so the line quotes the text
    // without them.
    if (ts_27::removeCarriageReturns(text))
        sink.line(line_text(u"注入代号'%1'的事件序号'%2'包含换行符").arg(code, text), serial.cell);
    if (ts_27::removeSpaces(text))
        sink.line(line_text(u"注入代号'%1'的序号'%2'包含空格").arg(code, text), serial.cell);
    if (!onlyDigits(text))
        sink.line(line_text(u"注入代号'%1'的序号'%2'包含有0~9以外的字符").arg(code, text), serial.cell);
    // A serial with other characters is still returned and counted: "1a" in two cells gives two
    // character lines and one repeat line.
    return text;
}

} // namespace

void serial_continuous(ReportSink &sink, const QString &code, const std::vector<Serial> &serials)
{
    if (serials.empty()) {
        sink.line(line_text(u"注入代号'%1'的事件序号为空").arg(code));
        return;
    }
    QHash<QString, int> counts;
    // Keeps the repeat lines in record order, each placed at the first cell with that serial.
    std::vector<std::pair<QString, CellRef>> firstOccurrences;
    for (const Serial &serial : serials) {
        const QString cleaned = cleanSerial(sink, code, serial);
        if (counts[cleaned]++ == 0)
            firstOccurrences.emplace_back(cleaned, serial.cell);
    }
    // For "3", "3 " and "4" the counts are 2 and 1: one line, for "3", at the first cell.
    for (const auto &[serial, cell] : firstOccurrences) {
        const int count = counts.value(serial);
        if (count > 1)
            sink.line(line_text(u"注入代号'%1'的序号'%2'重复出现'%3'次").arg(code, serial).arg(count), cell);
    }
}

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    ts_27::forEachCommandSheet(sink, workbook, true, [&](int, const SheetGrid &grid, const QString &code) {
        const Table &table = grid.table(ts_27::kTableBeginRow);
        table.require(kSerialLabel);
        // Only text cells are serials: a number, even a valid one, is not.
        std::vector<Serial> serials;
        for (int i = 0; i < table.recordCount(); ++i) {
            const Record record = table.record(i);
            if (record.value(kSerialLabel).type == CellType::Text)
                serials.push_back({record.text(kSerialLabel), record.cell(kSerialLabel)});
        }
        // Called for an empty list too, which gives the sheet its one line about missing serials.
        serial_continuous(sink, code, serials);
    });
}

} // namespace tabrix::check_27_event_serial
