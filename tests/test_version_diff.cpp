// Comparing two versions of an IDS: small old/new pairs of each form family
// built in memory, and what the comparison says of them.
#include "diff/version_diff.h"
#include "errors.h"
#include "packet_forms.h"
#include "test_support.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace tabrix;
using namespace tabrix::test::packets;
using diff::Difference;

namespace {

// ------------------------------------------------------------ sheet makers

using Rows = std::vector<std::vector<Value>>;

// Form 25: a parameter table at grid row 6.
Sheet form25(const Rows &records, int index = 0)
{
    // Sheet numbers are zero-based; index 0 gives the plain name 接口数据单25 that
    // PlacesNameBothWorkbooks expects. Grid rows lie two above Excel rows, so labels at grid row 6
    // are read as Excel row 8 and the first record as row 9.
    Sheet s{sheetName(QStringLiteral("25"), index), {}};
    putTable(s, 6, {{0, QStringLiteral("参数代号")}, {1, QStringLiteral("子代号")}, {2, QStringLiteral("转换公式")}},
             records);
    return s;
}

// Form 31: packet code in F8 and a parameter table at grid row 7.
Sheet form31(const Value &packet, const Rows &records, int index = 0)
{
    // A second sheet of the same workbook needs its own index, as in PacketOverTwoSheets, where
    // the packet P1 goes on over sheets 0 and 1.
    Sheet s{sheetName(QStringLiteral("31"), index), {}};
    // Cells are given as zero-based grid row and column, with Excel's row two further down: (5,
    // 31) is AF7 and (6, 5) is F8. The 8 in AF7 is the 数据长度 that PacketHeaderChanged overwrites
    // with 9 by calling set again on the finished sheet.
    s.set(5, 31, "8").set(6, 5, packet);
    putTable(s, 7, {{0, QStringLiteral("参数代号")}, {1, QStringLiteral("子代号")}, {2, QStringLiteral("转换公式")}},
             records);
    return s;
}

// Forms 27.x: injection code in Y7, 标识域 in G8 and an event table at 9.
Sheet form27(const Value &code, const Value &domain, const Rows &events, int index = 0)
{
    // The form number in the sheet name is fixed, so these sheets belong with cases whose form is
    // 27.2.
    Sheet s{sheetName(QStringLiteral("27.2"), index), {}};
    // Grid (5, 24) becomes Excel Y7 and grid (6, 6) becomes G8, the places the command cases
    // expect in their results.
    s.set(5, 24, code).set(6, 6, domain);
    putTable(s, 9, {{0, QStringLiteral("序号")}, {1, QStringLiteral("事件名称")}, {2, QStringLiteral("值(H)")}}, events);
    return s;
}

// An index other than 0 is needed only when a workbook holds more than one of these sheets.
Sheet form29(const std::vector<Packet> &packets, int index = 0)
{
    return form29Sheet(sheetName(QStringLiteral("29"), index), packets);
}

// The two header values after the code are the same for all sheets made here, so a difference
// between two of them comes from the code or the segments.
Sheet form30(const Value &code, const std::vector<Segment> &segments, int index = 0)
{
    return form30Sheet(sheetName(QStringLiteral("30"), index), code, "0x01", "16", segments);
}

// ------------------------------------------------------------ running

FormWorkbooks version(const QString &form, const std::vector<Sheet> &sheets, const char *side)
{
    // No sheets means no entry for the form at all, rather than an empty workbook.
    // FormOnlyInNewVersion and FormOnlyInOldVersion rely on this to compare a form with nothing on
    // the other side.
    if (sheets.empty())
        return {};
    // The side goes into the path, so old and new workbooks of one form can be told apart: side
    // "old" and form 25 give /old/25.xls. The two-argument arg fills both markers in one pass.
    return {{form, std::make_shared<const Workbook>(toWorkbook(sheets, QStringLiteral("/%1/%2.xls")
                                                                           .arg(QString::fromUtf8(side), form)))}};
}

// Prints the zero-based sheet index instead of the sheet name, which keeps the expected strings
// short. A place with a column reads like 0!C10 and a whole row like 0!第11行; a missing place is a
// dash.
QString at(const std::optional<Place> &place)
{
    return place ? QStringLiteral("%1!%2").arg(place->sheetIndex).arg(place->cellName()) : QStringLiteral("-");
}

// Quotes keep an empty text ('') apart from a missing one (null), and make trailing spaces and
// line breaks visible, which the spelling cases depend on.
QString optionalText(const std::optional<QString> &text)
{
    return text ? QStringLiteral("'") + *text + QStringLiteral("'") : QStringLiteral("null");
}

// One difference in brief: "changed KEY FIELD 'old'>'new' OLDPLACE NEWPLACE",
// places as "sheet index!cell".
QString brief(const Difference &d)
{
    // The field part is left out when a difference concerns a whole record, so a removal reads
    // "removed TM02/1 0!第10行 -". Both places are written in either form, which lets
    // MovedAndChanged show a move within a "changed" line.
    QString s = diff::changeName(d.change) + QLatin1Char(' ') + d.key;
    if (d.field)
        s += QLatin1Char(' ') + *d.field + QLatin1Char(' ') + optionalText(d.oldText) + QLatin1Char('>') +
             optionalText(d.newText);
    return s + QLatin1Char(' ') + at(d.oldPlace) + QLatin1Char(' ') + at(d.newPlace);
}

// Turns a result into strings that can be compared as one list, so that a failing case prints
// readable lines.
QStringList briefs(const diff::VersionDiff &found)
{
    QStringList out;
    // The order of the result is kept, not sorted, because the expected lists also fix where a
    // removed record is reported among the others.
    for (const Difference &d : found.differences)
        out << brief(d);
    return out;
}

// One pair of versions with the exact result it must give. The fields are filled by position in
// kCases, so their order here matters.
struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    QString form;
    // Left empty when the old version lacks the form; newSheets works the same way for the new
    // version.
    std::vector<Sheet> oldSheets;
    std::vector<Sheet> newSheets;
    // Lines in the format of brief(), in the order of the result; an empty list means the versions
    // must be found equal.
    QStringList expected;
};

// Needs no set-up of its own: a case carries all its data, and the workbooks are built in memory
// inside the test.
class FormPairs : public ::testing::TestWithParam<Case> {};

// FieldChanged shows the path: record 1 of kParams gets y=3*x in column 2, and the sole line
// expected is "changed TM02/1 转换公式 'y=2*x'>'y=3*x' 0!C10 0!C10".
TEST_P(FormPairs, ReportEveryDifferenceOnce)
{
    const Case &c = GetParam();
    // Both sides go under the same form key, which is what makes them a pair; the words "old" and
    // "new" affect just the workbook paths.
    const diff::VersionDiff found =
        diff::diff_workbooks(version(c.form, c.oldSheets, "old"), version(c.form, c.newSheets, "new"));
    // Comparing whole lists catches a missing, repeated or misplaced difference, not merely a
    // wrong one.
    EXPECT_EQ(briefs(found), c.expected);
    // brief() leaves the form out, so it is checked separately here.
    for (const Difference &d : found.differences)
        EXPECT_EQ(d.form, c.form);
}

// Base records that the cases vary, at Excel rows 9 to 11 on a form-25 sheet. A sub-code of "/"
// appears as 1 in the keys, hence TM01/1. This must stay defined above kCases, which reads it
// while it is being initialised.
const Rows kParams = {{"TM01", "/", "y=x"}, {"TM02", "/", "y=2*x"}, {"TM03", "/", "/"}};

// Takes the rows by value, so the shared kParams stays as it is. Both indexes are zero-based and
// unchecked: with(kParams, 1, 2, v) replaces the formula of TM02, found in C10.
Rows with(Rows rows, std::size_t record, std::size_t column, const Value &v)
{
    rows[record][column] = v;
    return rows;
}

// Records start at Excel row 9 on form-25 sheets (labels in row 8), 10 on
// form-31 sheets, 12 in the event tables of forms 27.x, 10 on forms 29/30.
const Case kCases[] = {
    {"Identical", "25", {form25(kParams)}, {form25(kParams)}, {}},
    {"FieldChanged", "25", {form25(kParams)}, {form25(with(kParams, 1, 2, "y=3*x"))},
     {"changed TM02/1 转换公式 'y=2*x'>'y=3*x' 0!C10 0!C10"}},
    {"RecordAdded", "25", {form25(kParams)}, {form25({kParams[0], kParams[1], {"TM09", "/", "/"}, kParams[2]})},
     {"added TM09/1 - 0!第11行", "moved TM03/1 0!第11行 0!第12行"}},
    // A removed record stands where it stood in the old version: after the
    // record that came before it there.
    {"RecordRemoved", "25", {form25(kParams)}, {form25({kParams[0], kParams[2]})},
     {"removed TM02/1 0!第10行 -", "moved TM03/1 0!第11行 0!第10行"}},
    {"RemovedFirst", "25", {form25(kParams)}, {form25({kParams[1], kParams[2]})},
     {"removed TM01/1 0!第9行 -", "moved TM02/1 0!第10行 0!第9行", "moved TM03/1 0!第11行 0!第10行"}},
    {"MovedToAnotherSheet", "25", {form25(kParams), form25({{"TM04", "/", "/"}}, 1)},
     {form25({kParams[0], kParams[1]}), form25({kParams[2], {"TM04", "/", "/"}}, 1)},
     {"moved TM03/1 0!第11行 1!第9行", "moved TM04/1 1!第9行 1!第10行"}},
    // Moved and changed: said once, by the changed field with both places.
    {"MovedAndChanged", "25", {form25(kParams)}, {form25({kParams[0], {"TM03", "/", "y=x+1"}, kParams[1]})},
     {"changed TM03/1 转换公式 '/'>'y=x+1' 0!C11 0!C10", "moved TM02/1 0!第10行 0!第11行"}},
    // The code's spelling by a space or a line break only: the same record.
    {"CodeSpelledWithSpace", "25", {form25(kParams)}, {form25(with(kParams, 0, 0, "TM 01"))},
     {"changed TM01/1 参数代号 'TM01'>'TM 01' 0!A9 0!A9"}},
    {"CodeSpelledWithCarriageReturn", "25", {form25(kParams)}, {form25(with(kParams, 0, 0, "TM01\r\n"))},
     {"changed TM01/1 参数代号 'TM01'>'TM01\r\n' 0!A9 0!A9"}},
    {"SubCodes", "25", {form25({{"TM05", "1", "/"}, {"TM05", "2", "/"}})},
     {form25({{"TM05", "1", "/"}, {"TM05", "3", "/"}})}, {"removed TM05/2 0!第10行 -", "added TM05/3 - 0!第10行"}},
    // Repeated codes pair up in order and say which one they are.
    {"DuplicateCodes", "25", {form25({{"TM01", "/", "a"}, {"TM01", "/", "b"}})},
     {form25({{"TM01", "/", "a"}, {"TM01", "/", "c"}, {"TM01", "/", "d"}})},
     {"changed TM01/1（重复代号，第2个） 转换公式 'b'>'c' 0!C10 0!C10", "added TM01/1（重复代号，第3个） - 0!第11行"}},
    {"RecordsWithoutCode", "29", {form29({{Value::none(), "0x01", "8"}, {Value::none(), "0x02", "8"}})},
     {form29({{Value::none(), "0x01", "8"}, {Value::none(), "0x03", "8"}})},
     {"changed 无代号（重复代号，第2个） 包标识 '0x02'>'0x03' 0!D11 0!D11"}},
    {"FormOnlyInNewVersion", "29", {}, {form29({{"P1", "0x01", "8"}})}, {"added P1 - 0!第10行"}},
    {"FormOnlyInOldVersion", "29", {form29({{"P1", "0x01", "8"}})}, {}, {"removed P1 0!第10行 -"}},
    {"PacketLengthChanged", "29", {form29({{"P1", "0x01", "8"}, {"P2", "0x02", "8"}})},
     {form29({{"P1", "0x01", "8"}, {"P2", "0x02", "10"}})}, {"changed P2 包长度(B) '8'>'10' 0!F11 0!F11"}},
    // Form 31: a parameter is known within its packet.
    {"ParameterWithinPacket", "31",
     {form31("P1", {{"TM01", "/", "/"}}), form31("P2", {{"TM01", "/", "/"}}, 1)},
     {form31("P1", {{"TM01", "/", "/"}}), form31("P2", {{"TM01", "/", "y=x"}}, 1)},
     {"changed P2 › TM01/1 转换公式 '/'>'y=x' 1!C10 1!C10"}},
    {"PacketHeaderChanged", "31", {form31("P1", {{"TM01", "/", "/"}})}, {form31("P1", {{"TM01", "/", "/"}}).set(5, 31, "9")},
     {"changed P1 数据长度 '8.0'>'9.0' 0!AF7 0!AF7"}},
    // A packet that goes on over a second sheet keeps its parameters' keys.
    {"PacketOverTwoSheets", "31",
     {form31("P1", {{"TM01", "/", "/"}, {"TM02", "/", "/"}}), form31("P1", {{"TM03", "/", "/"}}, 1)},
     {form31("P1", {{"TM01", "/", "/"}}), form31("P1", {{"TM02", "/", "/"}, {"TM03", "/", "/"}}, 1)},
     {"moved P1 › TM02/1 0!第11行 1!第10行", "moved P1 › TM03/1 1!第10行 1!第11行"}},
    // A sheet without code is matched by its place among such sheets.
    {"SheetsWithoutCode", "31", {form31(Value::none(), {{"TM01", "/", "a"}}), form31(Value::none(), {{"TM01", "/", "b"}}, 1)},
     {form31(Value::none(), {{"TM01", "/", "a"}}), form31(Value::none(), {{"TM01", "/", "c"}}, 1)},
     {"changed 无代号的工作表（第2个） › TM01/1 转换公式 'b'>'c' 1!C10 1!C10"}},
    // Forms 27.x: the command's header fields, its events by serial number.
    {"CommandHeaderChanged", "27.2", {form27("C1", "0C01H", {{"1", "开", "01"}})},
     {form27("C1", "0C02H", {{"1", "开", "01"}})}, {"changed C1 标识域 '0C01H'>'0C02H' 0!G8 0!G8"}},
    {"EventsBySerial", "27.2", {form27("C1", "0C01H", {{"1", "开", "01"}, {"2", "关", "02"}, {Value::none(), Value::none(), "03"}})},
     {form27("C1", "0C01H", {{"2", "关", "02"}, {Value::none(), Value::none(), "04"}, {"3", "停", "05"}})},
     {"removed C1 › 序号1 0!第12行 -", "moved C1 › 序号2 0!第13行 0!第12行",
      "changed C1 › 序号2（第2行） 值(H) '03'>'04' 0!C14 0!C13", "added C1 › 序号3 - 0!第14行"}},
    {"CommandCodeSpelledWithSpace", "27.2", {form27("C1", "0C01H", {{"1", "开", "01"}})},
     {form27("C1 ", "0C01H", {{"1", "开", "01"}})}, {"changed C1 注入代号 'C1'>'C1 ' 0!Y7 0!Y7"}},
    // Form 30: a packet by its code, its segments by theirs within it.
    {"SegmentChanged", "30", {form30("P1", {{"0", "7", "8", "S1"}, {"8", "15", "8", "S2"}})},
     {form30("P1", {{"0", "7", "8", "S1"}, {"8", "16", "9", "S2"}})},
     {"changed P1 › S2 结束字节 '15'>'16' 0!E11 0!E11", "changed P1 › S2 数据段长度(B) '8'>'9' 0!F11 0!F11"}},
    {"PacketRenamed", "30", {form30("P1", {{"0", "7", "8", "S1"}})}, {form30("P9", {{"0", "7", "8", "S1"}})},
     {"removed P1 0!P7 -", "removed P1 › S1 0!第10行 -", "added P9 - 0!P7", "added P9 › S1 - 0!第10行"}},
};

// Naming the instances after the cases makes one case selectable by a filter, such as
// Forms/FormPairs.ReportEveryDifferenceOnce/RecordAdded, instead of by its position.
INSTANTIATE_TEST_SUITE_P(Forms, FormPairs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Form 25 exists in the new version alone and form 29 in both, so the order cannot simply come
// from walking the old version first.
TEST(VersionDiff, FormsComeInFormOrder)
{
    FormWorkbooks oldForms = version(QStringLiteral("29"), {form29({{"P1", "0x01", "8"}})}, "old");
    FormWorkbooks newForms = version(QStringLiteral("29"), {form29({{"P1", "0x01", "9"}})}, "new");
    // Brings the form-25 entry in after form 29, so the order of insertion is the reverse of the
    // order expected.
    newForms.merge(version(QStringLiteral("25"), {form25(kParams)}, "new"));
    const diff::VersionDiff found = diff::diff_workbooks(oldForms, newForms);
    // Three added records of form 25 and one changed length of P1 make four. The assertion must
    // stop the test on a wrong size, since front() and back() need a non-empty list.
    ASSERT_EQ(found.differences.size(), 4u);
    EXPECT_EQ(found.differences.front().form, QStringLiteral("25"));
    EXPECT_EQ(found.differences.back().form, QStringLiteral("29"));
}

// Checks the parts of a place that brief() does not print: the workbook path, the sheet name and
// the raw row and column numbers.
TEST(VersionDiff, PlacesNameBothWorkbooks)
{
    const diff::VersionDiff found =
        diff::diff_workbooks(version(QStringLiteral("25"), {form25(kParams)}, "old"),
                             version(QStringLiteral("25"), {form25(with(kParams, 0, 2, "y=0"))}, "new"));
    // Guards the front() below; the changed formula of TM01 is the one difference between the
    // sides.
    ASSERT_EQ(found.differences.size(), 1u);
    const Difference &d = found.differences.front();
    EXPECT_EQ(d.oldPlace->workbook, QStringLiteral("/old/25.xls"));
    EXPECT_EQ(d.newPlace->workbook, QStringLiteral("/new/25.xls"));
    EXPECT_EQ(d.newPlace->sheet, QStringLiteral("接口数据单25"));
    // Rows are counted from 1 as Excel shows them, while columns are counted from 0, so the cell
    // C9 is row 9 and column 2.
    EXPECT_EQ(d.newPlace->row, 9);
    EXPECT_EQ(d.newPlace->column, 2);
}

// Fixes the wording shown to users, one line for an addition and a removal, two for changes and
// one for a move, using hand-made differences instead of a comparison.
TEST(VersionDiff, LinesForPeople)
{
    // A column of -1 stands for a whole row, which the move line shows as 第14行. The sheet index is
    // zero-based, so index 1 goes with the sheet named (2).
    const Place p{QStringLiteral("/a.xls"), QStringLiteral("接口数据单25 (2)"), 1, 14, -1};
    const Place q{QStringLiteral("/b.xls"), QStringLiteral("接口数据单25 (3)"), 2, 9, -1};
    // The initialisers are positional: form, change, key, field, old text, new text, old place,
    // new place. The new text %1 must come out literally, which fails if texts are inserted by
    // chained arg calls. A missing old text must read （无此项） rather than an empty pair of quotes.
    const struct {
        Difference d;
        const char *line;
    } cases[] = {
        {{"25", diff::Change::Added, "TM01/1", {}, {}, {}, {}, q}, "新增 'TM01/1'"},
        {{"25", diff::Change::Removed, "TM01/1", {}, {}, {}, p, {}}, "删除 'TM01/1'"},
        {{"25", diff::Change::Changed, "TM01/1", QStringLiteral("转换公式"), QStringLiteral("y=x"), QStringLiteral("%1"), p, q},
         "修改 'TM01/1' 的转换公式：'y=x' → '%1'"},
        {{"25", diff::Change::Changed, "TM01/1", QStringLiteral("备注"), {}, QStringLiteral("新"), {}, q},
         "修改 'TM01/1' 的备注：（无此项） → '新'"},
        {{"25", diff::Change::Moved, "TM01/1", {}, {}, {}, p, q},
         "移动 'TM01/1'：接口数据单25 (2) 第14行 → 接口数据单25 (3) 第9行"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(diff::describe(c.d), QString::fromUtf8(c.line));
}

} // namespace
