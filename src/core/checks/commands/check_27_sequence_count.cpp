#include "checks/commands/check_27_sequence_count.h"
#include "line_text.h"

#include "checks/commands/hex_text.h"
#include "checks/commands/ts_27.h"
#include "errors.h"
#include "workbook.h"

#include <array>
#include <functional>

namespace tabrix::check_27_sequence_count {

namespace {

using tabrix::HeaderCell;

// One header field: where it stands and how its lines name it.
struct Field {
    HeaderCell cell;
    const char *name;
};

constexpr Field kDataType{ts_27::kDataType, "数据类型标识符"};
constexpr Field kSequenceCount{ts_27::kSequenceCount, "指令序列计数"};
constexpr Field kAuxiliaryCount{ts_27::kAuxiliaryCount, "辅助序列计数"};

QString fieldPrefix(const QString &code, const Field &field, const QString &value)
{
    return line_text(u"注入代号'%1'的%2'%3'").arg(code, QString::fromUtf8(field.name), value);
}

// Names a count in the lines (the field, or a range's start or end within
// it); made only when a line or a failure quotes it, which most counts never
// need.
using Prefix = std::function<QString()>;

// A single count "XH": reports the first rule it breaks; false then.
bool countWellFormed(ReportSink &sink, const Prefix &prefix, const QString &count, CellRef at)
{
    ts_27::requireNotEmptyAfterCleaning(count, prefix);
    if (!hex_text::endsWithH(count)) {
        sink.line(prefix() + QStringLiteral("不是以'H'结尾"), at);
        return false;
    }
    if (const auto c = hex_text::firstNonHexCharacter(hex_text::withoutLastCharacter(count))) {
        sink.line(prefix() + line_text(u"包含有字符'%1'取值超过0~F").arg(*c), at);
        return false;
    }
    return true;
}

// The value of a well-formed count; the bare "H" has no digits to compare.
mpz_class countValue(const QString &count, const Prefix &prefix)
{
    const std::optional<mpz_class> value = hex_text::readHex(hex_text::withoutLastCharacter(count));
    if (!value)
        throw Failure(prefix() + QStringLiteral("没有数字，无法比较大小"));
    return *value;
}

// A range "XH~YH" with Y above X. False when a rule that ends the sheet
// fired; an end not above the start is reported and the rules go on.
bool rangeWellFormed(ReportSink &sink, const QString &code, const Field &field, const QString &range)
{
    const CellRef at = field.cell.ref();
    const auto prefix = [&] { return fieldPrefix(code, field, range); };
    const int tildes = int(range.count(QLatin1Char('~')));
    if (tildes == 0) {
        sink.line(prefix() + QStringLiteral("不是'XH~YH'格式"), at);
        return false;
    }
    if (tildes > 1)
        throw Failure(prefix() + QStringLiteral("含有多个'~'，无法分出起始计数和结束计数"));
    const int tilde = range.indexOf(QLatin1Char('~'));
    const QString start = range.left(tilde);
    const QString end = range.mid(tilde + 1);
    const Prefix startPrefix = [&] { return prefix() + line_text(u"的起始计数'%1'").arg(start); };
    const Prefix endPrefix = [&] { return prefix() + line_text(u"的结束计数'%1'").arg(end); };
    if (!countWellFormed(sink, startPrefix, start, at) || !countWellFormed(sink, endPrefix, end, at))
        return false;
    const mpz_class startValue = countValue(start, startPrefix);
    if (countValue(end, endPrefix) <= startValue)
        sink.line(endPrefix() + line_text(u"小于起始计数'%1'").arg(start), at);
    return true;
}

// Reads and cleans the three fields, reporting empty ones and removals;
// nothing when one of them is empty.
std::optional<SequenceFields> readFields(ReportSink &sink, const SheetGrid &grid, const QString &code)
{
    bool complete = true;
    std::array<QString, 3> values;
    const std::array<const Field *, 3> fields{&kDataType, &kSequenceCount, &kAuxiliaryCount};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field &field = *fields[i];
        const CellRef at = field.cell.ref();
        QString &value = values[i];
        value = ts_27::headerText(grid, field.cell);
        if (isEmptyCellText(value)) {
            sink.line(line_text(u"注入代号'%1'的%2为空").arg(code, QString::fromUtf8(field.name)), at);
            complete = false;
        }
        if (ts_27::removeCarriageReturns(value))
            sink.line(fieldPrefix(code, field, value) + QStringLiteral("包含有换行符"), at);
        if (ts_27::removeSpaces(value))
            sink.line(fieldPrefix(code, field, value) + QStringLiteral("包含有空格"), at);
    }
    if (!complete)
        return std::nullopt;
    return SequenceFields{values[0], values[1], values[2]};
}

} // namespace

void seq_count(ReportSink &sink, const QString &form, const QString &code, const SequenceFields &fields)
{
    const QString &dataType = fields.dataType;
    if (!countWellFormed(sink, [&] { return fieldPrefix(code, kDataType, dataType); }, dataType,
                         kDataType.cell.ref()))
        return;
    if (dataType == QLatin1String("C2H"))
        return;
    if (!rangeWellFormed(sink, code, kSequenceCount, fields.sequenceCount))
        return;
    if (form == QLatin1String("27.3"))
        rangeWellFormed(sink, code, kAuxiliaryCount, fields.auxiliaryCount);
    else
        countWellFormed(sink, [&] { return fieldPrefix(code, kAuxiliaryCount, fields.auxiliaryCount); },
                        fields.auxiliaryCount, kAuxiliaryCount.cell.ref());
}

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const QString &form = ctx.form();
    ts_27::forEachCommandSheet(sink, workbook, true, [&](int, const SheetGrid &grid, const QString &code) {
        if (const std::optional<SequenceFields> fields = readFields(sink, grid, code))
            seq_count(sink, form, code, *fields);
    });
}

} // namespace tabrix::check_27_sequence_count
