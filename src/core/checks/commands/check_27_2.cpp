#include "checks/commands/check_27_2.h"
#include "header_cells.h"
#include "line_text.h"

#include "checks/commands/check_27_134.h"
#include "checks/commands/event_proofreaders_272.h"
#include "checks/commands/hex_text.h"
#include "format.h"
#include "workbook.h"

#include <array>
#include <optional>

namespace tabrix::check_27_2 {

namespace {

constexpr int kTableBeginRow = form27::kTableBeginRow;

// Bound on the character lines of one byte count: a damaged cell of many
// thousand characters would otherwise write lines without end.
constexpr int kMaxCharacterLines = 100;

const QString kSerial = QStringLiteral("序号");
const QString kEventName = QStringLiteral("事件名称");
const QString kParamName = QStringLiteral("功能标识/参数名");
const QString kByteCount = QStringLiteral("字节数");
const QString kValueType = QStringLiteral("值类型");
const QString kValue = QStringLiteral("值(H)");
const QString kLower = QStringLiteral("下限");
const QString kUpper = QStringLiteral("上限");

const QString kFixedValue = QStringLiteral("值");
const QString kRange = QStringLiteral("范围");

// A text of the record with the cell it comes from: its own cell, or for a
// carried column the cell above that it was carried from.
struct SourcedText {
    QString text;
    CellRef cell;
};

// The columns whose empty cells take the value above them within one event
// group, in this order: event name, parameter name, byte count, value type.
const std::array<const QString *, 4> kCarried{&kEventName, &kParamName, &kByteCount, &kValueType};

// Walks the records and fills the carried columns. An event group begins at
// a record with a serial number (and at the first record); nothing is
// carried into a group from the one before.
class CarriedColumns {
public:
    std::array<SourcedText, 4> next(const Record &record, bool firstRecord)
    {
        if (firstRecord || !isEmptyValue(record.value(kSerial)))
            last_ = {};
        std::array<SourcedText, 4> out;
        for (std::size_t k = 0; k < kCarried.size(); ++k) {
            const QString &label = *kCarried[k];
            const SourcedText own{record.text(label), record.cell(label)};
            if (!isEmptyValue(record.value(label)))
                last_[k] = own;
            out[k] = last_[k].value_or(own);
        }
        return out;
    }

private:
    std::array<std::optional<SourcedText>, 4> last_;
};

bool isByteCountCharacter(const QString &c)
{
    return c.size() == 1 && (c[0] == QLatin1Char('-') || (c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('9')));
}

// One record's texts as they are cleaned, and the cells they stand in.
struct RecordTexts {
    SourcedText event;
    SourcedText param;
    SourcedText bytes;
    SourcedText vtype;
    SourcedText value;
    SourcedText lower;
    SourcedText upper;
};

class RecordCleaner {
public:
    RecordCleaner(ReportSink &sink, RecordTexts &t) : sink_(sink), t_(t) {}

    // Cleans in the order the findings are listed: carriage returns of the
    // names and the byte count, their spaces, the byte count's characters,
    // then carriage returns and spaces of the value and the limits.
    void run()
    {
        dropReturns(t_.event, [&] { return eventPart() + QStringLiteral("中包含有换行符"); });
        dropReturns(t_.param, [&] { return paramPart() + QStringLiteral("中包含有换行符"); });
        dropReturns(t_.bytes, [&] { return bytesPart() + QStringLiteral("中包含有换行符"); });
        dropSpaces(t_.event, [&] { return eventPart() + QStringLiteral("中包含有空格"); });
        dropSpaces(t_.param, [&] { return paramPart() + QStringLiteral("中包含有空格"); });
        dropSpaces(t_.bytes, [&] { return bytesPart() + QStringLiteral("中包含有空格"); });
        reportByteCountCharacters();
        dropReturns(t_.value, [&] { return valuePart() + QStringLiteral("中包含有换行符"); });
        dropReturns(t_.lower, [&] {
            return limitPart(QStringLiteral("下限"), t_.lower)
                   + QStringLiteral("中包含有换行符，这里显示剔除换行符后的下限，请在IDS表中双击该下限查看");
        });
        dropReturns(t_.upper, [&] {
            return limitPart(QStringLiteral("上限"), t_.upper)
                   + QStringLiteral("中包含有换行符，这里显示剔除换行符后的上限，请在IDS表中双击该上限查看");
        });
        dropSpaces(t_.value, [&] { return valuePart() + QStringLiteral("中包含有空格"); });
        dropSpaces(t_.lower, [&] {
            return limitPart(QStringLiteral("下限"), t_.lower) + QStringLiteral("中包含有空格，请在IDS表中双击该下限查看");
        });
        dropSpaces(t_.upper, [&] {
            return limitPart(QStringLiteral("上限"), t_.upper) + QStringLiteral("中包含有空格，请在IDS表中双击该上限查看");
        });
    }

private:
    // Every character of the byte count outside "-" and 0-9, one line each,
    // up to a bound (each line quotes the whole byte count).
    void reportByteCountCharacters()
    {
        int unlisted = 0;
        int listed = 0;
        for (const QString &c : hex_text::characters(t_.bytes.text)) {
            if (isByteCountCharacter(c))
                continue;
            if (listed == kMaxCharacterLines) {
                ++unlisted;
                continue;
            }
            ++listed;
            sink_.line(bytesPart() + line_text(u"的字符'%1'取值超过0~9").arg(c), t_.bytes.cell);
        }
        if (unlisted > 0)
            sink_.line(paramPart() + line_text(u"的字节数还有%1个字符取值超过0~9，不再逐一列出").arg(unlisted),
                       t_.bytes.cell);
    }

    // A carriage-return line quotes the text after the removal.
    template <typename Line>
    void dropReturns(SourcedText &field, Line line)
    {
        if (!field.text.contains(QLatin1Char('\r')))
            return;
        field.text.remove(QLatin1Char('\r'));
        sink_.line(line(), field.cell);
    }
    // A space line quotes the text with its spaces.
    template <typename Line>
    void dropSpaces(SourcedText &field, Line line)
    {
        if (!field.text.contains(QLatin1Char(' ')))
            return;
        sink_.line(line(), field.cell);
        field.text.remove(QLatin1Char(' '));
    }

    QString eventPart() const { return line_text(u"事件'%1'").arg(t_.event.text); }
    QString paramPart() const { return eventPart() + line_text(u"的参数'%1'").arg(t_.param.text); }
    QString bytesPart() const { return paramPart() + line_text(u"的字节数'%1'").arg(t_.bytes.text); }
    QString valuePart() const { return paramPart() + line_text(u"的值'%1'").arg(t_.value.text); }
    QString limitPart(const QString &word, const SourcedText &limit) const
    {
        return paramPart() + line_text(u"的%1'%2'").arg(word, limit.text);
    }

    ReportSink &sink_;
    RecordTexts &t_;
};

void checkRecord(ReportSink &sink, const Record &record, const std::array<SourcedText, 4> &carried)
{
    RecordTexts t{carried[0],
                  carried[1],
                  carried[2],
                  carried[3],
                  {record.text(kValue), record.cell(kValue)},
                  {record.text(kLower), record.cell(kLower)},
                  {record.text(kUpper), record.cell(kUpper)}};
    RecordCleaner(sink, t).run();

    // The value type is compared, and handed on, as its cell text.
    const bool fixedValue = t.vtype.text == kFixedValue;
    if (!fixedValue && t.vtype.text != kRange)
        return;
    const EventParameter parameter{t.event.text, t.param.text, t.bytes.text, t.vtype.text,
                                   t.value.text, t.lower.text, t.upper.text};
    const EventParameterCells cells{t.bytes.cell, t.value.cell, t.lower.cell, t.upper.cell};
    const PlaceScope atRecord(sink, record.row());
    if (fixedValue)
        bytevalue_proofreader_272(sink, parameter, cells);
    else
        byterange_proof_reader_272(sink, parameter, cells);
}

} // namespace

void check(const CheckContext &ctx, int sheetIndex)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const SheetGrid &grid = workbook.sheets.at(std::size_t(sheetIndex));
    if (!check_27_134::checkHeader(sink, grid, sheetIndex, check_27_134::kEventHeader))
        return;

    const Table &table = grid.table(kTableBeginRow);
    if (table.recordCount() == 0) {
        sink.line(QStringLiteral("请确认导出的excel是否正确，检测到内容为空"));
        return;
    }
    for (const QString *label : {&kSerial, &kEventName, &kParamName, &kByteCount, &kValueType, &kValue, &kLower,
                                 &kUpper})
        table.require(*label);

    CarriedColumns carried;
    for (int i = 0; i < table.recordCount(); ++i) {
        const Record record = table.record(i);
        checkRecord(sink, record, carried.next(record, i == 0));
    }
}

} // namespace tabrix::check_27_2
