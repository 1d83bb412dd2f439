// The bit continuity check of forms 25 and 31 on workbooks built in memory:
// bit groups, their layout, the early ends and the whole-form repeated codes.
#include "checks/parameters/check_25_31_bit.h"
#include "support/check_calls.h"

#include "errors.h"
#include "test_check_25_31_sheets.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::Param;
using tabrix::test::RecordingSink;
using tabrix::test::SheetSpec;

namespace {

const QString F25 = QStringLiteral("25");
const QString F31 = QStringLiteral("31");

// The sink belongs to the caller, so its places can be read afterwards and its lines survive when
// the check throws.
QStringList checkLines(RecordingSink &sink, const QString &form, const std::vector<SheetSpec> &sheets,
                       const Scope &scope = {})
{
    check_25_31_bit::check(CheckContext(sink, scope, test::paramWorkbook(form, sheets)));
    return sink.lines();
}

QStringList checkLines(const std::vector<Param> &records, const Scope &scope = {})
{
    RecordingSink sink;
    return checkLines(sink, F25, {SheetSpec{records}}, scope);
}

// One field of a bit parameter.
Param field(const QString &code, const QString &sub, const QString &startBit, const QString &endBit,
            const QString &luhao = QStringLiteral("3-3"), const QString &dataType = QStringLiteral("单字"))
{
    Param p;
    p.code = code;
    p.sub = sub;
    p.luhao = luhao;
    p.dataType = dataType;
    // The check takes a record as a bit field by the 位 in this text; the default 字节/范围 would drop
    // it from the groups.
    p.valueType = QStringLiteral("位/值");
    p.startBit = startBit;
    p.endBit = endBit;
    return p;
}

// Code A on 路号 3-3, one byte, split at the given bits (start, end pairs).
std::vector<Param> fieldsOfA(const std::vector<std::pair<QString, QString>> &bits)
{
    std::vector<Param> out;
    // Sub codes count up from 1 in list order, so bits {7, 4}, {3, 0} become A/1 and A/2, which
    // the check joins into one group.
    for (std::size_t i = 0; i < bits.size(); ++i)
        out.push_back(field("A", QString::number(i + 1), bits[i].first, bits[i].second));
    return out;
}

// The left operand must be spelled out as a vector, since a bare braced list cannot be an operand.
std::vector<Param> operator+(std::vector<Param> a, const std::vector<Param> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// ---------------------------------------------------------------------------
// Bit layout of one group

TEST(BitContinuity, FieldsMustTileTheBitsFromTheTopDownToZero)
{
    // The first start bit must be the top bit of the data type, the last end bit 0, and each
    // further start bit one below the end bit before it. In "gap", 7 to 5 calls for a next start
    // of 4, so 3 is reported against 5. For 其它 the 路号 gives the top bit: 0-2 is three bytes, so 3
    // * 8 - 1 = 23.
    const struct {
        const char *name;
        std::vector<Param> records;
        // Compared in full and in order, so absent lines count too: "x" after "4a" is also a bad
        // start bit, yet one line is expected.
        QStringList expected;
    } cases[] = {
        {"tiled", fieldsOfA({{"7", "5"}, {"4", "2"}, {"1", "0"}}), {}},
        {"gap", fieldsOfA({{"7", "5"}, {"3", "2"}, {"1", "0"}}), {"参数代号'A'的起始位'3'与结束位'5'错位"}},
        {"last field above bit 0", fieldsOfA({{"7", "5"}, {"4", "2"}, {"1", "1"}}), {"参数代号'A'的结束位'1'不是'0'"}},
        {"first field below the top bit", fieldsOfA({{"6", "5"}, {"4", "2"}, {"1", "0"}}),
         {"参数代号'A'的起始位'6'与数据类型'单字'不一致"}},
        {"the layout rules do not stop one another", fieldsOfA({{"6", "5"}, {"3", "2"}, {"1", "1"}}),
         {"参数代号'A'的起始位'6'与数据类型'单字'不一致", "参数代号'A'的结束位'1'不是'0'",
          "参数代号'A'的起始位'3'与结束位'5'错位"}},
        {"two bytes", {field("A", "1", "15", "4", "0-1", "双字节"), field("A", "2", "3", "0", "0-1", "双字节")}, {}},
        {"其它 takes its top bit from the 路号",
         {field("A", "1", "23", "8", "0-2", "其它"), field("A", "2", "7", "0", "0-2", "其它")}, {}},
        {"其它 with a wrong top bit",
         {field("A", "1", "22", "8", "0-2", "其它"), field("A", "2", "7", "0", "0-2", "其它")},
         {"参数代号'A'的起始位'22'与路号'0-2'不一致"}},
        {"unknown data type ends the group's layout",
         {field("A", "1", "9", "5", "3-3", "字节"), field("A", "2", "3", "1", "3-3", "字节")},
         {"参数代号'A'的数据类型'字节'错误"}},
        {"start bit that is no number", fieldsOfA({{"7", "5"}, {"4a", "2"}, {"x", "0"}}),
         {"参数代号'A'的起始位'4a'包含0~9以外的字符"}},
        {"end bit that is no number", fieldsOfA({{"7", "5"}, {"4", "2b"}, {"1", "0"}}),
         {"参数代号'A'的结束位'2b'包含0~9以外的字符"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkLines(c.records), c.expected) << c.name;
}

TEST(BitContinuity, MisplacedFieldPointsAtItsStartBit)
{
    RecordingSink sink;
    // The empty first sheet gives no line, and the leading Param{} has sub code "/", so it joins
    // no group. The misplaced field is record index 2 of the second sheet, Excel row 6 + 1 + 2 + 2
    // = 11.
    checkLines(sink, F25, {SheetSpec{}, SheetSpec{std::vector<Param>{Param{}} + fieldsOfA({{"7", "5"}, {"3", "0"}})}});
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].place.sheetIndex, 1);
    EXPECT_EQ(placed[0].place.sheet, QStringLiteral("接口数据单25 (2)"));
    EXPECT_EQ(placed[0].place.row, test::recordExcelRow(F25, 2));
    EXPECT_EQ(placed[0].place.column, int(test::ColStartBit));
}

// ---------------------------------------------------------------------------
// Groups: where they start, and what must agree inside one

TEST(BitContinuity, GroupsStartAtEverySubCode1ThatDoesNotFollowOn)
{
    // A group follows the rising sub codes, whatever the code: A/1, A/2, B/3, B/4 is one group,
    // whose codes, 路号 and data types must then agree. A step from 2 to 4 is reported but does not
    // split it, while a returning sub code 1 opens a new group. Bits 9 to 9 are planted in records
    // that must be left out, since examining them would add lines.
    const struct {
        const char *name;
        std::vector<Param> records;
        // Differing values are listed in sorted order, not record order: <B stands before A>
        // although A> is the first record.
        QStringList expected;
    } cases[] = {
        {"a gap in the numbering stays in the group",
         {field("A", "1", "7", "5"), field("A", "2", "4", "2"), field("A", "4", "1", "0")},
         {"参数代号'A'的子代号不连续"}},
        {"two parameters, two groups", fieldsOfA({{"7", "4"}, {"3", "0"}}) + std::vector<Param>{field("B", "1", "7", "4"), field("B", "2", "3", "0")},
         {}},
        {"numbering that runs on into another code makes one group",
         {field("A", "1", "7", "4"), field("A", "2", "3", "2"), field("B", "3", "1", "1", "4-5", "双字"),
          field("B", "4", "0", "0", "4-5", "双字")},
         {"子代号连续，但参数代号'A'的路号'{'3-3', '4-5'}'不同", "子代号连续，但参数代号'{'A', 'B'}'不同",
          "子代号连续，但参数代号'A'的数据类型'{'单字', '双字'}'不同"}},
        {"quoted texts keep their angle brackets",
         {field("A>", "1", "7", "4"), field("<B", "2", "3", "0")},
         {"子代号连续，但参数代号'{'&lt;B', 'A&gt;'}'不同"}},
        {"fields before the first sub code 1 are not examined",
         {field("A", "2", "9", "9"), field("B", "1", "7", "4"), field("B", "2", "3", "0")}, {"第一个子代号不是1"}},
        {"a single bit record forms no group", {field("A", "5", "9", "9")}, {}},
        {"sub code 1 twice: two groups of one field",
         {field("A", "1", "7", "0"), field("A", "1", "7", "0")}, {"参数代号'A/1'在25单整单中重复出现2次"}},
        {"only value types with 位 have bit fields",
         {field("A", "1", "7", "4"), field("A", "2", "3", "0"), [] {
              // Sub code 3 would carry on the group and start bit 9 cannot follow end bit 0, so
              // the empty expectation shows that the record was left out.
              Param byteField = field("A", "3", "9", "9");
              byteField.valueType = "字节/值";
              return byteField;
          }()},
         {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkLines(c.records), c.expected) << c.name;
}

// ---------------------------------------------------------------------------
// Collection: sub code clean-up and the early ends

TEST(BitContinuity, SubCodesAreCleanedAndReported)
{
    Param noSub = Param{};
    noSub.code = "B";
    noSub.sub = "";
    // "\r1" and "2 " are reported, then used as 1 and 2, so the two fields tile the byte and add
    // no line. The empty sub code is reported even though that record's value type has no 位.
    EXPECT_EQ(checkLines({field("A", "\r1", "7", "4"), field("A", "2 ", "3", "0"), noSub}),
              (QStringList{"参数代号'A'的子代号包含有换行符", "参数代号'A'的子代号包含有空格",
                           "参数代号'B'的路号'0-0'不为空，但子代号为空"}));
}

TEST(BitContinuity, EarlyEndsLeaveOutGroupsAndRepeats)
{
    // End bit 1 would be reported if the groups were examined.
    SheetSpec narrow{fieldsOfA({{"7", "4"}, {"3", "1"}})};
    narrow.width = 46;
    Param byteParam; // sub code "/": no bit field, even with a bit value type
    // Used twice in one sheet, this record would count as a repeated code if the run got as far as
    // the repeats.
    byteParam.valueType = "位/值";
    const struct {
        const char *name;
        std::vector<SheetSpec> sheets;
        // In the last case the first sheet's space is reported but its end bit 1 is not: sub codes
        // are collected from the sheets before groups are examined, so a narrow later sheet holds
        // back the earlier groups.
        QStringList expected;
    } cases[] = {
        {"no bit record", {SheetSpec{{byteParam, byteParam}}}, {"该单没有子代号超过2个的参数"}},
        {"sub code with other characters",
         {SheetSpec{{field("A", "1", "7", "4"), field("A", "1a", "3", "0"), field("A", "3", "9", "9")}}},
         {"参数代号'A'的子代号包含0~9以外的字符"}},
        {"sheet not 47 columns wide",
         {SheetSpec{{field("A", "1", "7", "4"), field("A", " 2", "3", "1")}}, narrow},
         {"参数代号'A'的子代号包含有空格", "不是正确的IDS表格"}},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        EXPECT_EQ(checkLines(sink, F25, c.sheets), c.expected) << c.name;
    }
}

TEST(BitContinuity, UnreadableTextsEndTheRun)
{
    SheetSpec noStartBitColumn{fieldsOfA({{"7", "4"}, {"3", "0"}})};
    // The check finds its columns by label, so a changed label hides the column although its cells
    // are still filled.
    noStartBitColumn.labels[test::ColStartBit] = QStringLiteral("起始");
    const struct {
        const char *name;
        SheetSpec sheet;
        // Lines sent before the throw stay in the sink: the sub code "\r" is reported for its line
        // break first, and the run ends on the empty text that remains.
        QStringList linesBefore;
    } cases[] = {
        {"missing column", noStartBitColumn, {}},
        {"sub code empty after clean-up", SheetSpec{{field("A", "1", "7", "4"), field("A", "\r", "3", "0")}},
         {"参数代号'A'的子代号包含有换行符"}},
        {"其它 group on a 路号 with an empty piece",
         SheetSpec{{field("A", "1", "23", "8", "5-", "其它"), field("A", "2", "7", "0", "5-", "其它")}}, {}},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        EXPECT_THROW(checkLines(sink, F25, {c.sheet}), Failure) << c.name;
        EXPECT_EQ(sink.lines(), c.linesBefore) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Codes repeated across the whole workbook

TEST(BitContinuity, CodesRepeatedAcrossSheetsUnderTheParaRepeatSwitch)
{
    Param tm05;
    tm05.code = "TM05";
    Param tm05Sub1 = tm05; // sub code "1" combines as "/" does
    tm05Sub1.sub = "1";
    Param spaced = tm05; // the code is taken as written
    spaced.code = "TM 05";
    // The fields of A are needed, because without a bit record the run would end before repeats
    // are counted.
    const std::vector<SheetSpec> sheets{SheetSpec{std::vector<Param>{tm05} + fieldsOfA({{"7", "4"}, {"3", "0"}})},
                                        SheetSpec{{spaced}}, SheetSpec{{tm05Sub1}}};
    Scope off;
    off.para_repeat = false;
    RecordingSink quiet;
    EXPECT_EQ(checkLines(quiet, F31, sheets, off), QStringList{});

    RecordingSink sink;
    // "/" counts as sub code 1, so the records on the first and third sheets make 2, while "TM 05"
    // with its space is a different code.
    EXPECT_EQ(checkLines(sink, F31, sheets), QStringList{"参数代号'TM05/1'在31单整单中重复出现2次"});
    // The single line is placed at the first occurrence: record 0 of the first sheet, Excel row 7
    // + 1 + 0 + 2 = 10.
    const Place place = sink.placedLines()[0].place;
    EXPECT_EQ(place.sheetIndex, 0);
    EXPECT_EQ(place.row, test::recordExcelRow(F31, 0));
    EXPECT_EQ(place.column, int(test::ColCode));
}
