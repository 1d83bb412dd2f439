// The parameter sheet check of forms 25 and 31 on sheets built in memory:
// each group of tests covers one rule, as tables of records and the lines
// they give, in order.
#include "checks/parameters/check_25_31.h"
#include "support/check_calls.h"

#include "errors.h"
#include "test_check_25_31_sheets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace tabrix;
using tabrix::test::Param;
using tabrix::test::RecordingSink;
using tabrix::test::SheetSpec;

namespace {

// Runs check_25_31::check on workbooks assembled from SheetSpec values and compares the lines it
// writes with the expected texts, so both wording and order are pinned. The longer checkLines
// builds the workbook, runs the check on one sheet and returns what the RecordingSink has
// collected; the shorter one wraps it with a sink of its own. Tests that look at cell positions,
// or at lines written before a Failure, hold the sink themselves and read it after the run. Param
// records start from defaults that pass the check, and each case spoils only the cells its rule is
// about.
const QString F25 = QStringLiteral("25");
const QString F31 = QStringLiteral("31");

// Checks sheet `index` of a workbook made of `sheets`.
QStringList checkLines(RecordingSink &sink, const QString &form, const std::vector<SheetSpec> &sheets,
                       const Scope &scope = {}, int index = 0)
{
    // A Failure thrown by the check passes straight through, leaving the lines written so far in
    // the caller's sink. The sink is not emptied here either: a second run with the same sink
    // would return the lines of both, so loops below make a new one for each case.
    const Workbook wb = test::paramWorkbook(form, sheets);
    check_25_31::check(CheckContext(sink, scope, wb, form), index);
    return sink.lines();
}

// The sink dies on return, so only the texts survive. The sheet is the only one in its workbook,
// and messages therefore call it page 1.
QStringList checkLines(const QString &form, const SheetSpec &sheet, const Scope &scope = {})
{
    RecordingSink sink;
    return checkLines(sink, form, {sheet}, scope);
}

// A record of `code` at `luhao` with the data type that fits, a valid
// decimal range otherwise.
Param at(const QString &code, const QString &luhao, const QString &dataType = QStringLiteral("单字节"),
         const QString &sub = QStringLiteral("/"))
{
    Param p;
    p.code = code;
    p.luhao = luhao;
    p.dataType = dataType;
    p.sub = sub;
    return p;
}

// Hexadecimal without limits passes every proofreader rule whatever the
// 路号, so malformed 路号 give only this check's lines.
Param hexAt(const QString &code, const QString &luhao)
{
    Param p = at(code, luhao);
    p.display = QStringLiteral("十六进制");
    p.lower = p.upper = QStringLiteral("/");
    return p;
}

// Form 31 compares the header's data length with the bytes its 路号 cover, so a sheet whose length
// does not match gets one more line in front of the others. Only that field is replaced; packet
// code and data segment keep their defaults, which the expected texts quote.
SheetSpec form31Sheet(std::vector<Param> records, const QString &dataLength)
{
    SheetSpec s{std::move(records)};
    s.header.dataLength = dataLength;
    return s;
}

// The member pointer lets one helper set whichever switch a test is about, while the other
// switches stay at the defaults of Scope.
Scope with(bool Scope::*sw, bool on)
{
    Scope s;
    s.*sw = on;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Sheets that are not form sheets, empty tables, unusable tables

TEST(ParameterSheet, SheetNotFortySevenColumnsWideIsRefusedAlone)
{
    // 46 and 48 lie on either side of the required 47, so a rule that only asked for a minimum or
    // a maximum width would fail here.
    for (const QString &form : {F25, F31})
        for (int width : {46, 48}) {
            // A 路号 of one number is malformed and would give lines of its own; the single expected
            // line shows that the width rule ends the check before the records are read.
            SheetSpec s{{at("TM01", "5")}};
            s.width = width;
            s.header.packetCode.clear(); // not looked at either
            EXPECT_EQ(checkLines(form, s), QStringList{"不是正确的IDS表格"}) << form.toStdString() << " " << width;
        }
}

TEST(ParameterSheet, EmptyTableIsReportedAfterTheByteTotal)
{
    EXPECT_EQ(checkLines(F25, SheetSpec{}), QStringList{"请确认导出的excel是否正确，检测到内容为空"});
    // Without records the 路号 bytes add up to 0, which is still compared with the header's 24. Form
    // 25 has no such total, hence the single line above.
    EXPECT_EQ(checkLines(F31, form31Sheet({}, "24")),
              (QStringList{"包代号'TMPK01'所属数据段'电源分系统遥测'的数据长度'24'与路号总字节数'0'不匹配",
                           "请确认导出的excel是否正确，检测到内容为空"}));
}

TEST(ParameterSheet, UnusableTablesEndTheRun)
{
    SheetSpec noLuhaoColumn{{at("TM01", "0-0")}};
    // The cells below stay valid; only the label changes, to a text the check does not accept for
    // this column, so the column counts as missing.
    noLuhaoColumn.labels[test::ColLuhao] = QStringLiteral("路号");
    SheetSpec unknownDataType{{at("TM01", "0-0", QStringLiteral("字节"))}};
    SheetSpec emptyDigitPiece{{hexAt("TM01", "5-")}};
    // The first record must span two bytes, because a one-byte 路号 is not compared with its
    // successor. It ends at 1, so the next should start at 2, but 'A' cannot be read as a number.
    // The malformed-路号 line is written before that comparison ends the run.
    SheetSpec startNotANumber{{at("A", "0-1", "双字节"), hexAt("B", "A-3")}};
    // The step from 1 to 5 is a gap, and a gap makes the check read the sub codes as numbers to
    // see whether they follow on. The empty one cannot be read, whereas "/" counts as 1.
    SheetSpec subCodeNotANumber{{at("A", "0-1", "双字节", ""), at("B", "5-5")}};
    const struct {
        const char *name;
        QString form;
        SheetSpec sheet;
        QStringList linesBefore;
    } cases[] = {
        {"missing column", F25, noLuhaoColumn, {}},
        {"missing column, form 31", F31, noLuhaoColumn, {}},
        {"unknown data type", F25, unknownDataType, {}},
        {"路号 with an empty digit piece", F25, emptyDigitPiece, {}},
        {"next start is no number", F25, startNotANumber,
         {"参数代号'B/1'的路号'A-3'的起始路号'A'大于结束路号'3'或其他错误"}},
        {"sub code is no number", F25, subCodeNotANumber, {}},
    };
    for (const auto &c : cases) {
        // Declared outside EXPECT_THROW so that the lines written before the throw can still be
        // compared.
        RecordingSink sink;
        EXPECT_THROW(checkLines(sink, c.form, {c.sheet}), Failure) << c.name;
        EXPECT_EQ(sink.lines(), c.linesBefore) << c.name;
    }
}

TEST(ParameterSheet, NothingBelowTheBeginRowOrNoRoomForTheHeaderEndsTheRun)
{
    // The rows have the full form width, so the width rule passes and the failure comes from the
    // height: there are no records, and form 31's header, which reaches Excel row 8, does not fit.
    std::vector<std::vector<CellValue>> rows(6, std::vector<CellValue>(kFormWidth));
    rows[0][0] = CellValue::ofText(QStringLiteral("型号名称"));
    for (const QString &form : {F25, F31}) {
        Workbook wb;
        wb.sheets.push_back(SheetGrid::fromRows(QStringLiteral("接口数据单") + form, rows, kFormWidth));
        RecordingSink sink;
        EXPECT_THROW(check_25_31::check(CheckContext(sink, Scope{}, wb, form), 0), Failure) << form.toStdString();
        EXPECT_TRUE(sink.lines().isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Form-31 packet header: empty fields, byte total, codes against 路号

TEST(ParameterSheetHeader, EmptyHeaderFieldsAreReportedWithTheSheetNumberAndTheirCells)
{
    SheetSpec bare{{at("TM01", "0-0")}};
    bare.header = {"", "", ""};
    RecordingSink sink;
    // Index 1 selects the second sheet, which messages number from 1 as sheet2. Empty cells are
    // quoted as 'nan', and an empty length is still compared with the total: 'nan' against the 1
    // byte of 0-0.
    const QStringList lines = checkLines(sink, F31, {SheetSpec{{at("TM01", "0-0")}}, bare}, Scope{}, 1);
    EXPECT_EQ(lines, (QStringList{"sheet2的包代号'nan'为空", "sheet2的数据长度为空", "sheet2的所属数据段为空",
                                  "包代号'nan'所属数据段'nan'的数据长度'nan'与路号总字节数'1'不匹配"}));
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 4u);
    // Excel row and column of each line's cell. The data length cell, 7 and 31, appears twice:
    // once for being empty and once for not matching the byte total.
    const std::pair<int, int> cells[] = {{8, 5}, {7, 31}, {8, 43}, {7, 31}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(placed[i].place.row, cells[i].first) << i;
        EXPECT_EQ(placed[i].place.column, cells[i].second) << i;
    }
}

TEST(ParameterSheetHeader, DataLengthIsTheSumOfEachParametersBytesCountedOnce)
{
    // A field of a bit parameter beyond the first and a record without sub
    // code add nothing more; the sum is 2 + 1 + 21.
    const std::vector<Param> records{at("A", "0-1", "双字节"), at("B", "2-2", "单字节", "1"),
                                     at("B", "2-2", "单字节", "2"), at("C", "3-23", "其它", "")};
    // A record that the later record pass skips for its missing sub code has still been counted in
    // the total: 3-23 gives 23 - 3 + 1 = 21 bytes.
    const QString noSub = "EXCEL表单第'1'页的路号'3-23'的参数代号'C'的子代号为空";
    EXPECT_EQ(checkLines(F31, form31Sheet(records, "24")), QStringList{noSub});
    EXPECT_EQ(checkLines(F31, form31Sheet(records, "25")),
              (QStringList{"包代号'TMPK01'所属数据段'电源分系统遥测'的数据长度'25'与路号总字节数'24'不匹配", noSub}));
}

TEST(ParameterSheetHeader, CodeEndingInA路号MustMatchItUnderTheLuhaoSwitch)
{
    // Only the last piece after a "/" is compared: TM01/X/0-2 fits 路号 0-2, while TM01/0-1 does
    // not.
    const struct {
        QString code;
        bool luhaoSwitch;
        QStringList expected;
    } cases[] = {
        {"TM01/0-1", true, {"参数代号'TM01/0-1'与路号'0-2'不一致"}},
        {"TM01/0-1", false, {}},
        {"TM01/0-2", true, {}},
        {"TM01/X/0-2", true, {}},
        {"TM01", true, {}}, // one piece: nothing to compare
    };
    for (const auto &c : cases) {
        // 0-2 spans three bytes, so the length "3" and the type 其它 both fit and no other rule adds
        // a line.
        const SheetSpec s = form31Sheet({at(c.code, "0-2", "其它")}, "3");
        EXPECT_EQ(checkLines(F31, s, with(&Scope::luhao, c.luhaoSwitch)), c.expected) << c.code.toStdString();
    }
    // Form 25 codes are never compared with their 路号.
    EXPECT_EQ(checkLines(F25, SheetSpec{{at("TM01/0-1", "0-2", "其它")}}), QStringList{});
}

// ---------------------------------------------------------------------------
// Carriage returns and spaces: every pass cleans and reports again

TEST(ParameterSheetCleanUp, EachPassReportsItsRemovalsInItsOwnOrder)
{
    Param p = at("TM\r0 1", "0- 0");
    p.sub = "\r/";
    p.formula = "y=\rx ";
    // Carriage returns go from the record's cells before spaces do, and each line quotes the code
    // as it stands at that moment. The code is therefore 'TM0 1' in the first two lines and 'TM01'
    // once its space is gone. The formula is not cleaned in this pass.
    const QStringList collectionPass{"参数代号'TM0 1'包含有换行符", "参数代号'TM0 1'的子代号包含有换行符",
                                     "参数代号'TM01'包含有空格", "参数代号'TM01'的路号包含有空格"};
    const QStringList recordPass{"参数代号'TM0 1'包含有换行符",   "参数代号'TM0 1'的子代号包含有换行符",
                                 "参数代号'TM0 1'的转换公式包含有换行符", "参数代号'TM01'包含有空格",
                                 "参数代号'TM01'的路号包含有空格",   "参数代号'TM01'的转换公式包含有空格"};
    // With the formula switch off the two formula lines disappear and the order of the rest stays
    // the same.
    QStringList recordPassWithoutFormula = recordPass;
    recordPassWithoutFormula.removeAll("参数代号'TM0 1'的转换公式包含有换行符");
    recordPassWithoutFormula.removeAll("参数代号'TM01'的转换公式包含有空格");
    // This pass finishes one cell before it starts the next, so the code is already 'TM01' when
    // the sub code's carriage return is reported. The record pass still quotes 'TM0 1' at that
    // point.
    const QStringList byteTotalPass{"参数代号'TM0 1'包含有换行符", "参数代号'TM01'包含有空格",
                                    "参数代号'TM01'的子代号包含有换行符", "参数代号'TM01'的路号包含有空格"};

    const struct {
        QString form;
        bool formulaSwitch;
        QStringList expected;
    } cases[] = {
        {F25, true, collectionPass + recordPass},
        {F25, false, collectionPass + recordPassWithoutFormula},
        {F31, true, byteTotalPass + collectionPass + recordPass},
    };
    // Form 31 runs the byte total first, so its lines lead. The default header length fits the
    // single byte of 0-0, so no mismatch line joins them.
    for (const auto &c : cases)
        EXPECT_EQ(checkLines(c.form, SheetSpec{{p}}, with(&Scope::formula, c.formulaSwitch)), c.expected)
            << c.form.toStdString() << " " << c.formulaSwitch;
}

TEST(ParameterSheetCleanUp, RemovalLinesPointAtTheCleanedCell)
{
    Param p = at("TM 01", "0- 0");
    p.formula = "y= x";
    RecordingSink sink;
    checkLines(sink, F25, {SheetSpec{{p}}});
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 5u);
    const int row = test::recordExcelRow(F25, 0);
    // Two cells from the collection pass, then three from the record pass, which is the one that
    // also cleans the formula.
    const int columns[] = {test::ColCode, test::ColLuhao, test::ColCode, test::ColLuhao, test::ColFormula};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].place.row, row) << placed[i].text.toStdString();
        EXPECT_EQ(placed[i].place.column, columns[i]) << placed[i].text.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Repeated codes in a sheet

TEST(ParameterSheetRepeats, RepeatedCombinedCodesAreCountedInOrderOfFirstOccurrence)
{
    // Sub code "/" and "1" make the same combined code.
    const SheetSpec s{{at("TM02", "0-0"), at("TM01", "1-1"), at("TM02", "2-2", "单字节", "1"), at("TM01", "3-3"),
                       at("TM01", "4-4"), at("TM03", "5-5")}};
    RecordingSink sink;
    EXPECT_EQ(checkLines(sink, F25, {s}),
              (QStringList{"参数代号'TM02/1'在一个sheet中重复出现2次", "参数代号'TM01/1'在一个sheet中重复出现3次"}));
    // The line points at the first occurrence of the repeated code: TM01 first stands in record 1,
    // although its repeats are records 3 and 4.
    EXPECT_EQ(sink.placedLines()[1].place.row, test::recordExcelRow(F25, 1));
    EXPECT_EQ(sink.placedLines()[1].place.column, int(test::ColCode));
}

TEST(ParameterSheetRepeats, ManyCodesAreCountedLikeAMapInOrderOfFirstOccurrence)
{
    // Enough codes for the table of first occurrences to grow and collide:
    // every seventh code comes back twice more, far apart.
    std::vector<QString> codes;
    // 3000 different codes, then two rounds over the multiples of 7: 429 codes end with a count of
    // 3 and the others stay at 1.
    for (int i = 0; i < 3000; ++i)
        codes.push_back(QStringLiteral("TM%1/1").arg(i));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3000; i += 7)
            codes.push_back(QStringLiteral("TM%1/1").arg(i));
    std::map<QString, int> counted;
    std::map<QString, std::size_t> first;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        ++counted[codes[i]];
        // emplace leaves an existing entry alone, so the index of the first occurrence is kept
        // when the code comes back.
        first.emplace(codes[i], i);
    }
    std::vector<std::pair<std::size_t, int>> expected;
    for (const auto &[code, n] : counted)
        if (n > 1)
            expected.emplace_back(first[code], n);
    // The map runs in text order, where TM14/1 comes before TM7/1. Sorting on the index, the first
    // member of the pair, restores the order of first occurrence.
    std::sort(expected.begin(), expected.end());

    std::vector<std::pair<std::size_t, int>> found;
    // Without the spelled-out return type the lambda would return a copy of the code instead of a
    // reference into codes.
    for (const check_25_31::RepeatedCode &r :
         check_25_31::repeated_codes(codes.size(), [&](std::size_t i) -> const QString & { return codes[i]; }))
        found.emplace_back(r.first, r.count);
    EXPECT_EQ(found, expected);
    // The count decides how much is read, not the vector behind the lambda: 0 gives an empty
    // result although codes is full.
    EXPECT_TRUE(check_25_31::repeated_codes(0, [&](std::size_t i) -> const QString & { return codes[i]; }).empty());
}

// ---------------------------------------------------------------------------
// 路号: malformed, not starting at 0, not following each other

TEST(ParameterSheetLuhao, MalformedAndDiscontinuous路号)
{
    // Form 25 ends its gap line with this longer text, form 31 with 不连续 alone.
    const QString tail25 = "不连续，请确认是否是一个二次复用的起始路号";
    // In the gap cases B ends at 3, so C should start at 4 and its 5 is reported. D's jump from 5
    // to 9 is not, because C covers one byte. Sub codes 1 and 2 of the same code may jump from 1
    // to 4, since they follow each other. The first start must be written exactly "0", so "00" is
    // reported, yet later numbers compare by value: 002 follows 01.
    const struct {
        const char *name;
        QString form;
        std::vector<Param> records;
        QStringList expected;
    } cases[] = {
        {"one number has no byte count", F25, {hexAt("A", "7")},
         {"参数代号'A/1'的路号'7'的起始路号'7'大于结束路号'7'或其他错误", "起始路号不是0",
          "参数代号'A/1'的数据类型'单字节'与路号'7'不匹配"}},
        {"end before start", F25, {hexAt("A", "0-0"), hexAt("B", "15-12")},
         {"参数代号'B/1'的路号'15-12'的起始路号'15'大于结束路号'12'或其他错误",
          "参数代号'B/1'的数据类型'单字节'与路号'15-12'不匹配"}},
        {"start written 00", F25, {at("A", "00-01", "双字节")}, {"起始路号不是0"}},
        {"gap after a two-byte 路号, form 25", F25,
         {at("A", "0-1", "双字节"), at("B", "2-3", "双字节"), at("C", "5-5"), at("D", "9-9")},
         {"参数代号'C/1'路号'5-5'与上一个参数代号'B/1'的路号'2-3'" + tail25}},
        {"gap after a two-byte 路号, form 31", F31,
         {at("A", "0-1", "双字节"), at("B", "2-3", "双字节"), at("C", "5-5"), at("D", "9-9")},
         {"参数代号'C/1'路号'5-5'与上一个参数代号'B/1'的路号'2-3'不连续"}},
        {"following sub codes bridge a gap", F25, {at("A", "0-1", "双字节", "1"), at("A", "4-5", "双字节", "2")}, {}},
        {"一 byte 路号 is not tested against the next", F25, {at("A", "0-0"), at("B", "7-8", "双字节")}, {}},
        {"continuous", F25, {at("A", "0-1", "双字节"), at("B", "2-5", "四字节"), at("C", "6-6")}, {}},
        {"byte numbers with leading zeros follow on", F25, {at("A", "0-01", "双字节"), at("B", "002-3", "双字节")}, {}},
        {"byte numbers beyond eighteen digits", F25,
         {at("A", "9999999999999999998-9999999999999999999", "双字节"),
          at("B", "10000000000000000000-10000000000000000001", "双字节"),
          at("C", "10000000000000000003-10000000000000000004", "双字节")},
         {"起始路号不是0",
          "参数代号'C/1'路号'10000000000000000003-10000000000000000004'与上一个参数代号'B/1'的路号'"
          "10000000000000000000-10000000000000000001'" + tail25}},
    };
    // The longest numbers exceed a signed 64-bit integer, yet must be stepped exactly:
    // 9999999999999999999 is followed by 10000000000000000000, so B fits, while C starts at ...03
    // after B's end ...01 and leaves a gap.
    for (const auto &c : cases) {
        SheetSpec s{c.records};
        // Fits the form 31 case, whose 路号 cover 2 + 2 + 1 + 1 = 6 bytes, so no total line is
        // added. Form 25 does not compare it.
        s.header.dataLength = "6";
        EXPECT_EQ(checkLines(c.form, s), c.expected) << c.name;
    }
}

TEST(ParameterSheetLuhao, GapBetweenSubCodesThatAreNoNumbersEndsTheRunNamingTheSubCode)
{
    // When neither sub code is a number the failure names 'y', so the later record's sub code is
    // the one read first.
    const struct {
        const char *name;
        QString sub1, sub2;
        QString failure;
    } cases[] = {
        {"first is no number", "x", "2", "无法将'x'读作整数"},
        {"second is no number", "1", "y", "无法将'y'读作整数"},
        {"second is empty", "1", "", "无法将'nan'读作整数"},
        {"neither is a number", "x", "y", "无法将'y'读作整数"},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        // 1 to 5 is a gap within one code, which is what brings the sub codes into play.
        SheetSpec s{{at("A", "0-1", "双字节", c.sub1), at("A", "5-6", "双字节", c.sub2)}};
        // The thrown description has to be compared, so the exception is caught by hand; a run
        // that returns normally must then be marked as failed explicitly.
        try {
            checkLines(sink, F25, {s});
            ADD_FAILURE() << c.name << ": the run went on";
        } catch (const Failure &f) {
            EXPECT_EQ(f.description(), c.failure) << c.name;
        }
    }
}

TEST(ParameterSheetLuhao, DiscontinuityPointsAtTheLater路号)
{
    RecordingSink sink;
    checkLines(sink, F25, {SheetSpec{{at("A", "0-1", "双字节"), at("B", "3-3")}}});
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].place.row, test::recordExcelRow(F25, 1));
    EXPECT_EQ(placed[0].place.column, int(test::ColLuhao));
}

// ---------------------------------------------------------------------------
// The record pass: extra value rows, required cells, parentheses, data types

TEST(ParameterSheetRecords, ExtraValueRowsTakeTheSettingsOfTheirParameter)
{
    Param first = at("TM02", "0-1", "双字节");
    first.valueType = "字节值"; // no proofreader: the line shows which code and display format the row has
    // A row with neither code nor 路号 is a further value of the parameter above it. It takes over
    // that parameter's code, quoted with the prefix Multivalued=, and its display format.
    Param extra;
    extra.code = extra.sub = extra.luhao = extra.dataType = extra.display = extra.valueType = "";
    extra.startBit = extra.endBit = extra.formula = "";
    extra.value = "1";
    // A code without 路号 gets a line of its own, but the row is then still treated as a further
    // value of TM02, not as a new parameter TM03.
    Param strayCode = extra;
    strayCode.code = "TM03";
    const QString firstLine = "参数代号'TM02/1'的显示格式'十进制'错误";
    const QString extraLine = "参数代号'Multivalued=TM02/1'的显示格式'十进制'错误";
    EXPECT_EQ(checkLines(F25, SheetSpec{{first, extra, strayCode}}),
              (QStringList{firstLine, extraLine, "路号为空，但参数代号'TM03'不为空", extraLine}));
}

TEST(ParameterSheetRecords, RecordsBeforeTheFirst路号AreSkipped)
{
    // Nothing stands above this row whose settings it could take, so it is reported and skipped;
    // TM01 after it is checked as usual and gives no line.
    Param early = at("TM00", "");
    EXPECT_EQ(checkLines(F25, SheetSpec{{early, at("TM01", "0-0")}}),
              (QStringList{"路号为空，但参数代号'TM00'不为空", "EXCEL表单第'1'页的路号'nan'为空"}));
}

TEST(ParameterSheetRecords, FirstMissingRequiredCellSkipsTheRecord)
{
    // The rows follow the order in which the cells are tested, and each text names only what is
    // already known: without a code, just the 路号.
    const struct {
        QString Param::*field;
        int column;
        QString expected;
    } cases[] = {
        {&Param::code, test::ColCode, "EXCEL表单第'2'页的路号'0-0'的参数代号为空"},
        {&Param::sub, test::ColSub, "EXCEL表单第'2'页的路号'0-0'的参数代号'TM01'的子代号为空"},
        {&Param::dataType, test::ColDataType, "EXCEL表单第'2'页的路号'0-0'的参数代号'TM01'的数据类型为空"},
        {&Param::display, test::ColDisplay, "EXCEL表单第'2'页的路号'0-0'的参数代号'TM01'的显示格式为空"},
        {&Param::valueType, test::ColValueType, "EXCEL表单第'2'页的路号'0-0'的参数代号'TM01'的值类型为空"},
    };
    for (const auto &c : cases) {
        Param p;
        p.*c.field = "";
        Param alsoMissingLater = p;
        alsoMissingLater.valueType = ""; // only the first missing cell is reported
        for (const Param &record : {p, alsoMissingLater}) {
            RecordingSink sink;
            // The empty sheet in front gives no line because only index 1 is checked; it is there
            // so that the page number in the texts is 2.
            EXPECT_EQ(checkLines(sink, F25, {SheetSpec{}, SheetSpec{{record}}}, Scope{}, 1), QStringList{c.expected});
            ASSERT_EQ(sink.placedLines().size(), 1u);
            EXPECT_EQ(sink.placedLines()[0].place.column, c.column) << c.expected.toStdString();
        }
    }
}

TEST(ParameterSheetRecords, UnbalancedParenthesesAreReportedEvenForSkippedRecords)
{
    // The empty data type makes the record pass skip the record, and the formula switch is off,
    // yet the parentheses are still counted, and before the missing cell is reported.
    Param p = at("TM01", "0-0", "");
    p.formula = "(x+1";
    EXPECT_EQ(checkLines(F25, SheetSpec{{p}}, with(&Scope::formula, false)),
              (QStringList{"参数代号'TM01'的转换公式'('与')'个数不一样",
                           "EXCEL表单第'1'页的路号'0-0'的参数代号'TM01'的数据类型为空"}));
    p.dataType = "单字节";
    // Two '(' against one ')': the counts are compared, so a balanced pair at the start does not
    // hide the open one.
    p.formula = "y=(x+1)*(x";
    EXPECT_EQ(checkLines(F25, SheetSpec{{p}}), QStringList{"参数代号'TM01'的转换公式'('与')'个数不一样"});
}

TEST(ParameterSheetRecords, DataTypeMustFitThe路号ByteCount)
{
    // The byte count is end - start + 1, so 0-7 gives the 8 bytes of 双精度浮点. 其它 fits at 3 and 10
    // bytes but not at 2. 其它类型 is not treated like it: 3 bytes fit, 4 do not.
    const struct {
        QString luhao;
        QString dataType;
        bool fits;
    } cases[] = {
        {"0-0", "单字节", true},      {"0-0", "双字节", false},     {"0-1", "双字节", true},
        {"0-3", "单精度浮点", true},  {"0-7", "双精度浮点", true},  {"0-3", "四字节", true},
        {"0-1", "四字节", false},     {"0-2", "其它", true},        {"0-9", "其它", true},
        {"0-1", "其它", false},       {"0-2", "其它类型", true},    {"0-3", "其它类型", false},
    };
    for (const auto &c : cases) {
        const QStringList expected =
            c.fits ? QStringList{}
                   : QStringList{QStringLiteral("参数代号'TM01/1'的数据类型'%1'与路号'%2'不匹配").arg(c.dataType, c.luhao)};
        RecordingSink sink;
        EXPECT_EQ(checkLines(sink, F25, {SheetSpec{{at("TM01", c.luhao, c.dataType)}}}), expected)
            << c.luhao.toStdString() << " " << c.dataType.toStdString();
        // A fitting record writes no line, so there would be no element 0 to look at.
        if (!c.fits) {
            EXPECT_EQ(sink.placedLines()[0].place.column, int(test::ColDataType));
        }
    }
}

TEST(ParameterSheetRecords, ValueTypeChoosesTheProofreader)
{
    // The same start bit "/" is what a byte type demands and what a bit type refuses, so the line
    // shows which proofreader ran. 字节值, without its slash, selects none and ends in the display
    // format line.
    const struct {
        QString valueType;
        QString Param::*field;
        QString text;
        QString expected;
    } cases[] = {
        {"字节/范围", &Param::startBit, "7", "参数代号'TM01/1'的起始位'7'应该为'/'"},
        {"字节/值", &Param::value, "/", "参数代号'TM01/1'的值类型为'字节/值'，但值却为空"},
        {"位/范围", &Param::startBit, "/", "参数代号'TM01/1'的起始位'/'为空，与值类型'位/范围'不匹配"},
        {"位/值", &Param::startBit, "/", "参数代号'TM01/1'的起始位'/'为空，与值类型'位/值'不匹配"},
        {"字节值", &Param::value, "/", "参数代号'TM01/1'的显示格式'十进制'错误"},
    };
    for (const auto &c : cases) {
        Param p;
        p.valueType = c.valueType;
        p.*c.field = c.text;
        RecordingSink sink;
        // The record in front moves the tested one to record 1, so a line placed on the first row
        // would be noticed. Both have 路号 0-0, which gives no line because a one-byte 路号 is not
        // compared with the next.
        EXPECT_EQ(checkLines(sink, F25, {SheetSpec{{at("TM00", "0-0"), p}}}), QStringList{c.expected})
            << c.valueType.toStdString();
        // The proofreaders' lines belong to the record's row.
        ASSERT_EQ(sink.placedLines().size(), 1u);
        EXPECT_EQ(sink.placedLines()[0].place.row, test::recordExcelRow(F25, 1));
    }
}

TEST(ParameterSheetRecords, LimitsAreHeldToEachRecordsOwn路号)
{
    // Records of different widths one after another: each is held to its
    // own byte count, never to the one before.
    const auto limited = [](const QString &code, const QString &luhao, const QString &dataType, const QString &upper) {
        Param p = at(code, luhao, dataType);
        p.upper = upper;
        return p;
    };
    // One byte holds up to 255, so 256 is too much for B but fits C's two bytes, and 255 fits D.
    // E's 4294967296 is one above the largest four-byte value. The quoted '<' appears as &lt;.
    EXPECT_EQ(checkLines(F25, SheetSpec{{limited("A", "0-1", "双字节", "<=65535"), limited("B", "2-2", "单字节", "<=256"),
                                         limited("C", "3-4", "双字节", "<=256"), limited("D", "5-5", "单字节", "<=255"),
                                         limited("E", "6-9", "四字节", "<=4294967296")}}),
              (QStringList{"参数代号'B/1'的上限'&lt;=256'超过路号的字节数'1'",
                           "参数代号'E/1'的上限'&lt;=4294967296'超过路号的字节数'4'"}));
}

TEST(ParameterSheetRecords, ExtraValueRowsAreProofreadWithTheirOwnValue)
{
    // Both rows below take over the hexadecimal display and the type 字节/值 from this one but are
    // tested on their own value: 01H passes and 0x1 is reported.
    Param first = at("TM02", "0-0");
    first.display = "十六进制";
    first.valueType = "字节/值";
    first.value = "00H";
    first.lower = first.upper = "/";
    Param extra;
    extra.code = extra.sub = extra.luhao = extra.dataType = extra.display = extra.valueType = "";
    extra.startBit = extra.endBit = extra.formula = "";
    extra.lower = extra.upper = "/";
    extra.value = "01H";
    Param badExtra = extra;
    badExtra.value = "0x1";
    EXPECT_EQ(checkLines(F25, SheetSpec{{first, extra, badExtra}}),
              QStringList{"参数代号'Multivalued=TM02/1'的显示格式为'十六进制'，但值'0x1'未大写"});
}

TEST(ParameterSheetRecords, QuotedCellTextsKeepTheirAngleBrackets)
{
    // Signs from a cell are escaped in the line, so <1> stays readable as text and is not taken
    // for markup. The repeat is found while collecting, which puts its line before the data type
    // line of the record pass.
    const SheetSpec s{{at("T<1>", "0-0", "双字<"), at("T<1>", "1-1")}};
    EXPECT_EQ(checkLines(F25, s), (QStringList{"参数代号'T&lt;1&gt;/1'在一个sheet中重复出现2次",
                                               "参数代号'T&lt;1&gt;/1'的数据类型'双字&lt;'与路号'0-0'不匹配"}));
}
