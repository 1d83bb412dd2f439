/*
 * Reads the packet length and the segment table of one sheet and ties each mismatch it reports to
 * the cell concerned. The check function accepts the sheet first, then fetches the length,
 * requires the columns and at least one record, and only then passes records to the helpers. A
 * wrong layout adds a line to the sink and checking goes on, while an offset or length cell that
 * does not store text throws Failure and skips the remaining checks. End offsets are inclusive,
 * hence the 1 added wherever an end is compared with a length or the next start.
 */
#include "checks/packets/check_30.h"
#include "header_cells.h"
#include "line_text.h"

#include "errors.h"
#include "form_sheets.h"
#include "format.h"
#include "workbook.h"

#include <array>

namespace tabrix::check_30 {

namespace {

const QString kName = QStringLiteral("数据段名称");
const QString kCode = QStringLiteral("数据段代号");
const QString kStart = QStringLiteral("起始字节");
const QString kEnd = QStringLiteral("结束字节");
const QString kLength = QStringLiteral("数据段长度(B)");

constexpr int kSegmentTableRow = form30::kSegmentTableRow;
constexpr int kPacketLengthRow = form30::kPacketLength.row;
constexpr int kPacketLengthColumn = form30::kPacketLength.column;

// Sums and differences of byte offsets: exact while both sides are
// integers, by double arithmetic as soon as one is a decimal.
Number plus(const Number &a, const Number &b)
{
    if (a.isInteger() && b.isInteger())
        return Number(mpz_class(a.integer() + b.integer()));
    return Number(a.toDouble() + b.toDouble());
}

Number minus(const Number &a, const Number &b)
{
    if (a.isInteger() && b.isInteger())
        return Number(mpz_class(a.integer() - b.integer()));
    return Number(a.toDouble() - b.toDouble());
}

// A record's offset or length. Only a cell that stores a text can be read:
// an empty cell or a number typed as a number ends the run.
Number recordNumber(const Record &record, const QString &label)
{
    const CellValue &value = record.value(label);
    if (value.type != CellType::Text)
        throw Failure(line_text(u"第%1行的'%2'不是文字，无法读取为数字")
                          .arg(record.gridRow() + 2)
                          .arg(label));
    return parse_number(value.text, NumberMode::Decimal);
}

QString segmentPrefix(const QString &sheet, const Record &record)
{
    return line_text(u"'%1'的数据段名称'%2'&数据段代号'%3'")
        .arg(sheet, record.text(kName), record.text(kCode));
}

void checkFirstStart(ReportSink &sink, const QString &sheet, const Record &first)
{
    // The comparison is on text, not on a number, so a start reading '00' is reported as well.
    const QString start = first.text(kStart);
    if (start != QLatin1String("0"))
        sink.line(line_text(u"'%1'的起始字节'%2'不是'0'").arg(sheet, start),
                  first.cell(kStart));
}

void checkPacketEnd(ReportSink &sink, const QString &sheet, const Record &last, const QString &packetLength)
{
    const Number end = recordNumber(last, kEnd);
    const Number length = parse_number(packetLength, NumberMode::Decimal);
    // An end of 63 matches a packet length of 64. The last record is the last in table order, not
    // the one with the highest end.
    if (plus(end, Number(1)) != length)
        sink.line(line_text(u"'%1'的结束字节'%2'与包长度'%3'不一致")
                      .arg(sheet, last.text(kEnd), packetLength),
                  last.cell(kEnd));
}

void checkContinuity(ReportSink &sink, const QString &sheet, const Record &record, const Record &next)
{
    // The next row is read first, so when both cells are unreadable the failure names that row.
    const Number nextStart = recordNumber(next, kStart);
    const Number end = recordNumber(record, kEnd);
    // After an end of 7 only a start of 8 passes: 10 would leave a gap and 5 an overlap.
    if (nextStart != plus(end, Number(1)))
        sink.line(segmentPrefix(sheet, record)
                      + line_text(u"的结束字节'%1'与下一段起始字节'%2'对应不上，请确认是否是循环数据区")
                            .arg(record.text(kEnd), next.text(kStart)),
                  record.cell(kEnd));
}

void checkSegmentLength(ReportSink &sink, const QString &sheet, const Record &record)
{
    const Number end = recordNumber(record, kEnd);
    const Number start = recordNumber(record, kStart);
    const Number length = recordNumber(record, kLength);
    // Start 8 and end 15 give 15 - 8 + 1 = 8 bytes.
    if (plus(minus(end, start), Number(1)) != length)
        sink.line(segmentPrefix(sheet, record)
                      + line_text(u"的数据段长度'%1'错误").arg(record.text(kLength)),
                  record.cell(kLength));
}

} // namespace

void check(const CheckContext &ctx, int sheetIndex)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const QStringList &sheetNames = ctx.sheetNames();
    const SheetGrid &grid = workbook.sheets.at(std::size_t(sheetIndex));
    const QString &sheet = sheetNames.at(sheetIndex);
    if (!acceptFormSheet(sink, grid))
        return;

    QString packetLength = grid.metadata(kPacketLengthRow, kPacketLengthColumn);
    if (isEmptyCellText(packetLength)) {
        sink.line(line_text(u"sheet%1的包长度'%2'为空").arg(sheetIndex + 1).arg(packetLength),
                  CellRef::gridCell(kPacketLengthRow, kPacketLengthColumn));
        // The substitute keeps the number parsing and the later checks going. A last segment
        // ending at 63 then also gets a line from checkPacketEnd, since 64 is not 0.
        packetLength = QStringLiteral("0");
    }

    const Table &table = grid.table(kSegmentTableRow);
    for (const QString &label : {kName, kCode, kStart, kEnd, kLength})
        table.require(label);
    // The calls below take the first and the last record, which an empty table does not have.
    if (table.recordCount() == 0)
        throw Failure(line_text(u"工作表'%1'的数据段表中没有数据段").arg(sheet));

    checkFirstStart(sink, sheet, table.record(0));
    checkPacketEnd(sink, sheet, table.record(table.recordCount() - 1), packetLength);
    // Three records give the pairs 0-1 and 1-2; a single record gives none.
    for (int i = 0; i + 1 < table.recordCount(); ++i)
        checkContinuity(sink, sheet, table.record(i), table.record(i + 1));
    // Running as a second loop puts the length lines after all continuity lines.
    for (int i = 0; i < table.recordCount(); ++i)
        checkSegmentLength(sink, sheet, table.record(i));
}

} // namespace tabrix::check_30
