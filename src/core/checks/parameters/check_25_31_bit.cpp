/*
 * Gathers the bit fields and combined codes of a whole workbook first, then judges them. collect
 * reads the form sheets one after another into a Collection, cleaning sub codes on the way;
 * groupStarts cuts the flat list of bit fields into runs that begin at sub code 1, and checkGroup
 * tests each run for shared texts, consecutive sub codes and a bit layout without gaps. Since the
 * list spans the workbook, a run may continue from one sheet to the next. Records hold pointers to
 * the sheet places in the Collection, so it must outlive them. Findings go to the sink as lines
 * and the check carries on, except where collect ends early.
 */
#include "checks/parameters/check_25_31_bit.h"
#include "line_text.h"
#include "form_sheets.h"

#include "checks/parameters/check_25_31.h"
#include "checks/parameters/range_proof.h"
#include "format.h"
#include "workbook.h"

#include <QSet>
#include <algorithm>
#include <deque>
#include <vector>

namespace tabrix::check_25_31_bit {

namespace {

const QString kLuhao = QStringLiteral("路号(B)");
const QString kCode = QStringLiteral("参数代号");
const QString kSub = QStringLiteral("子代号");
const QString kDataType = QStringLiteral("数据类型");
const QString kValueType = QStringLiteral("值类型");
const QString kStartBit = QStringLiteral("起始位");
const QString kEndBit = QStringLiteral("结束位");

const QString kNan = QStringLiteral("nan");


// Only ASCII digits count. An empty text passes, because all_of over nothing is true;
// checkBitLayout therefore tests for empty texts separately.
bool digitsOnly(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The result has arbitrary precision, so a long run of digits cannot overflow in the additions and
// comparisons made with it.
mpz_class readInteger(const QString &text)
{
    return parse_number(text, NumberMode::Integer).integer();
}

// A value as a brace set shows it: texts quoted, numbers bare, empty as nan.
ListItem itemOf(LabelColumn &column, const Record &record)
{
    const CellValue &v = column.value(record);
    switch (v.type) {
    case CellType::Empty:
        return ListItem::empty();
    case CellType::Text:
        return ListItem::ofText(v.text);
    default:
        return ListItem::ofNumber(column.text(record));
    }
}

// One field of a parameter split into bit fields, and where it stands: a
// row of the sheet at `sheet`, which the collection keeps.
struct BitRecord {
    // The texts are what gets parsed and quoted in lines; the items below keep the kind of the
    // cell as well, so that allSame can tell a text from a number.
    QString luhao, code, sub, dataType, startBit, endBit;
    ListItem luhaoItem, codeItem, typeItem;
    const Place *sheet;
    int excelRow;
    int subColumn, startColumn, endColumn;

    Place row() const { return sheet->at(CellRef{excelRow, -1}); }
    Place cell(int column) const { return sheet->at(CellRef{excelRow, column}); }
};

// A combined code of the whole workbook and where it occurs.
struct FormCode {
    QString combined;
    const Place *sheet;
    CellRef cell;

    Place place() const { return sheet->at(cell); }
};

struct Collection {
    // A deque, because emplace_back leaves earlier elements where they are, and moving the deque
    // out of collect does too. A vector would move them as it grows and leave the sheet pointers
    // of earlier records dangling.
    std::deque<Place> sheets; // one per sheet read; records point into it
    std::vector<BitRecord> bits;
    std::vector<FormCode> codes;
    bool ended = false; // the check ended early with a line
};

// The columns read record after record, each looked up the first time a
// record asks for it.
struct Columns {
    explicit Columns(const Table &t)
        : luhao(t, kLuhao), code(t, kCode), sub(t, kSub), dataType(t, kDataType), valueType(t, kValueType),
          startBit(t, kStartBit), endBit(t, kEndBit)
    {
    }
    LabelColumn luhao, code, sub, dataType, valueType, startBit, endBit;
};

// Reads every sheet's table; ends early at a sheet that is not a form sheet
// and at a bit field whose sub code is not a number.
Collection collect(ReportSink &sink, const Workbook &workbook, int beginRow)
{
    Collection c;
    c.ended = !forEachFormSheet(sink, workbook, [&](int, const SheetGrid &grid, const Place &sheet) {
        const Table &table = grid.table(beginRow);
        const Place *here = &c.sheets.emplace_back(sheet);
        Columns columns(table);
        for (int i = 0; i < table.recordCount(); ++i) {
            const Record r = table.record(i);
            const QString &luhao = columns.luhao.text(r);
            const QString &code = columns.code.text(r);
            // A copy, unlike its neighbours, because carriage returns and spaces are removed from
            // it below and the cleaned text is what the later steps use.
            QString sub = columns.sub.text(r);
            const QString &dataType = columns.dataType.text(r);
            const QString &valueType = columns.valueType.text(r);
            const QString &startBit = columns.startBit.text(r);
            const QString &endBit = columns.endBit.text(r);
            const CellRef subCell = columns.sub.cell(r);

            if (range_proof::may_hold_cr_or_space(sub)) {
                if (sub.contains(u'\r')) {
                    sink.line(line_text(u"参数代号'%1'的子代号包含有换行符").arg(code), subCell);
                    sub.remove(u'\r');
                }
                if (sub.contains(u' ')) {
                    sub.remove(u' ');
                    sink.line(line_text(u"参数代号'%1'的子代号包含有空格").arg(code), subCell);
                }
            }
            // This only reports. The record goes on, and its code is still collected for the
            // repeat check.
            if (!isEmptyCellText(luhao) && isEmptyCellText(sub))
                sink.line(line_text(u"参数代号'%1'的路号'%2'不为空，但子代号为空").arg(code, luhao), subCell);
            // A bit field is a record with a real sub code whose value type mentions 位. The sub
            // code "/" means there is none, so such a record only contributes its combined code.
            if (sub != QLatin1String("/") && !isEmptyCellText(sub) && valueType.contains(u'位')) {
                if (!digitsOnly(sub)) {
                    sink.line(line_text(u"参数代号'%1'的子代号包含0~9以外的字符").arg(code), subCell);
                    // Stops the whole collection, not just this sheet: grouping does arithmetic on
                    // sub codes, so a text such as "1a" must not get as far as groupStarts. check
                    // then returns without testing the groups.
                    return false;
                }
                c.bits.push_back({luhao, code, sub, dataType, startBit, endBit, itemOf(columns.luhao, r),
                                  itemOf(columns.code, r), itemOf(columns.dataType, r), here, subCell.row, subCell.column,
                                  columns.startBit.cell(r).column, columns.endBit.cell(r).column});
            }
            // Taken for each record, bit field or not, and after the cleaning, so "TM01" with "1 "
            // and with "1" meet as "TM01/1". The sub code "/" is written "1" as well and counts as
            // the same code. A row with neither code nor sub code gives "nan/nan" and is left out.
            const QString combined = check_25_31::combined_code(code, sub);
            if (combined != QLatin1String("nan/nan"))
                c.codes.push_back({combined, here, columns.code.cell(r)});
        }
        return true;
    });
    return c;
}

// Positions at which a group of bit fields begins: the first bit record when
// its sub code is "1", and every sub code "1" that does not follow on.
std::vector<std::size_t> groupStarts(ReportSink &sink, const std::vector<BitRecord> &bits)
{
    std::vector<std::size_t> starts;
    // Looks at neighbouring pairs; writing the bound as i + 1 < size keeps the unsigned arithmetic
    // from wrapping when the list is empty.
    for (std::size_t i = 0; i + 1 < bits.size(); ++i) {
        const QString &a = bits[i].sub;
        const QString &b = bits[i + 1].sub;
        if (i == 0) {
            if (a != QLatin1String("1"))
                sink.line(QStringLiteral("第一个子代号不是1"), bits[0].cell(bits[0].subColumn));
            else
                starts.push_back(0);
        }
        // Sub codes 1, 2, 3, 1, 2 give the starts 0 and 3. A jump such as 1, 2, 4 opens no group:
        // the 4 stays in the run, where checkGroup reports the gap. With 2, 3, 1, 2 the only start
        // is 2, so the first two records belong to no group.
        if (readInteger(b) != readInteger(a) + 1 && b == QLatin1String("1"))
            starts.push_back(i + 1);
    }
    return starts;
}

// The member pointer picks which item is compared, so one loop serves 路号, code and data type.
// Comparing with the first item is enough, as equality carries over to the rest.
bool allSame(const std::vector<BitRecord> &bits, std::size_t begin, std::size_t end, ListItem BitRecord::*item)
{
    // Items of one kind and text quote alike: only others are quoted.
    const ListItem &first = bits[begin].*item;
    std::optional<QString> firstQuoted;
    for (std::size_t k = begin + 1; k < end; ++k) {
        const ListItem &other = bits[k].*item;
        if (other.kind == first.kind && other.text == first.text)
            continue;
        if (!firstQuoted)
            firstQuoted = quote_item(first);
        if (quote_item(other) != *firstQuoted)
            return false;
    }
    return true;
}

QString braceSetOf(const std::vector<BitRecord> &bits, std::size_t begin, std::size_t end, ListItem BitRecord::*item)
{
    QList<ListItem> items;
    for (std::size_t k = begin; k < end; ++k)
        items << bits[k].*item;
    return brace_set(items);
}

// The fields must run from the top bit of the data type (or of the 路号 for
// 其它) down to bit 0, each starting just below the previous one.
void checkBitLayout(ReportSink &sink, const std::vector<BitRecord> &bits, std::size_t begin, std::size_t end)
{
    const BitRecord &first = bits[begin];
    const QString &code = first.code;
    const std::optional<int> bytes = check_25_31::data_type_bytes(first.dataType);
    // Without a width there is no top bit to compare with, so the layout of this group is left at
    // this one line.
    if (!bytes) {
        sink.line(line_text(u"参数代号'%1'的数据类型'%2'错误").arg(code, first.dataType), first.row());
        return;
    }
    // All start bits, then all end bits, are checked before the first is read as a number. The
    // first bad one ends the layout check, since the comparisons below need numbers throughout.
    for (std::size_t k = begin; k < end; ++k)
        if (bits[k].startBit.isEmpty() || !digitsOnly(bits[k].startBit)) {
            sink.line(line_text(u"参数代号'%1'的起始位'%2'包含0~9以外的字符").arg(code, bits[k].startBit),
                      bits[k].cell(bits[k].startColumn));
            return;
        }
    for (std::size_t k = begin; k < end; ++k)
        if (bits[k].endBit.isEmpty() || !digitsOnly(bits[k].endBit)) {
            sink.line(line_text(u"参数代号'%1'的结束位'%2'包含0~9以外的字符").arg(code, bits[k].endBit),
                      bits[k].cell(bits[k].endColumn));
            return;
        }

    const Place firstStart = first.cell(first.startColumn);
    const mpz_class topStart = readInteger(first.startBit);
    if (QStringView(first.dataType).left(2) != u"其它") {
        // The top bit counts from 0: 双字 has 2 bytes, so the first field must start at 8 * 2 - 1 =
        // 15.
        if (topStart != 8 * *bytes - 1)
            sink.line(line_text(u"参数代号'%1'的起始位'%2'与数据类型'%3'不一致").arg(code, first.startBit, first.dataType),
                      firstStart);
    } else {
        // 其它 has no width of its own that could be relied on here, so the bytes are counted from
        // the 路号 of the first record.
        const mpz_class luhaoBytes = luhao_byte_count(first.luhao);
        if (topStart != 8 * luhaoBytes - 1)
            sink.line(line_text(u"参数代号'%1'的起始位'%2'与路号'%3'不一致").arg(code, first.startBit, first.luhao),
                      firstStart);
    }
    const BitRecord &last = bits[end - 1];
    if (last.endBit != QLatin1String("0"))
        sink.line(line_text(u"参数代号'%1'的结束位'%2'不是'0'").arg(code, last.endBit), last.cell(last.endColumn));
    // Neighbours must touch: after a field 15 to 8 the next must start at 7, since 7 + 1 = 8. A
    // start of 6 leaves a gap and a start of 8 overlaps; both are reported at the later field.
    for (std::size_t k = begin + 1; k < end; ++k)
        if (readInteger(bits[k].startBit) + 1 != readInteger(bits[k - 1].endBit))
            sink.line(line_text(u"参数代号'%1'的起始位'%2'与结束位'%3'错位").arg(code, bits[k].startBit, bits[k - 1].endBit),
                      bits[k].cell(bits[k].startColumn));
}

// The tests are independent and each writes its own line. The layout is measured by the data type
// and 路号 of the first record, even when the others were just reported as different.
void checkGroup(ReportSink &sink, const std::vector<BitRecord> &bits, std::size_t begin, std::size_t end)
{
    const BitRecord &first = bits[begin];
    if (!allSame(bits, begin, end, &BitRecord::luhaoItem))
        sink.line(line_text(u"子代号连续，但参数代号'%1'的路号'%2'不同")
                      .arg(first.code, braceSetOf(bits, begin, end, &BitRecord::luhaoItem)),
                  first.row());
    if (!allSame(bits, begin, end, &BitRecord::codeItem))
        sink.line(line_text(u"子代号连续，但参数代号'%1'不同").arg(braceSetOf(bits, begin, end, &BitRecord::codeItem)),
                  first.row());
    if (!allSame(bits, begin, end, &BitRecord::typeItem))
        sink.line(line_text(u"子代号连续，但参数代号'%1'的数据类型'%2'不同")
                      .arg(first.code, braceSetOf(bits, begin, end, &BitRecord::typeItem)),
                  first.row());
    for (std::size_t k = begin + 1; k < end; ++k)
        if (readInteger(bits[k].sub) != readInteger(bits[k - 1].sub) + 1)
            sink.line(line_text(u"参数代号'%1'的子代号不连续").arg(first.code), bits[k].cell(bits[k].subColumn));
    checkBitLayout(sink, bits, begin, end);
}

// The lambda names its return type as a reference; with a deduced type it would return a copy of
// the code at each probe of the table.
void reportRepeatsInWorkbook(ReportSink &sink, const std::vector<FormCode> &codes, const QString &form)
{
    for (const check_25_31::RepeatedCode &r :
         check_25_31::repeated_codes(codes.size(), [&](std::size_t i) -> const QString & { return codes[i].combined; }))
        sink.line(line_text(u"参数代号'%1'在%2单整单中重复出现%3次").arg(codes[r.first].combined, form, QString::number(r.count)),
                  codes[r.first].place());
}

} // namespace

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const Scope &scope = ctx.scope;
    const QString &form = ctx.form();
    const Collection c = collect(sink, workbook, check_25_31::table_begin_row(form));
    if (c.ended)
        return;
    // This return also skips the repeat check, whatever para_repeat says.
    if (c.bits.empty()) {
        sink.line(QStringLiteral("该单没有子代号超过2个的参数"));
        return;
    }
    const std::vector<std::size_t> starts = groupStarts(sink, c.bits);
    // A group ends where the next begins, the last one at the end of the list: starts 0 and 3 over
    // five records give 0 to 2 and 3 to 4.
    for (std::size_t g = 0; g < starts.size(); ++g)
        checkGroup(sink, c.bits, starts[g], g + 1 < starts.size() ? starts[g + 1] : c.bits.size());
    if (scope.para_repeat)
        reportRepeatsInWorkbook(sink, c.codes, form);
}

} // namespace tabrix::check_25_31_bit
