/*
 * Runs the function identifier check on command sheets built in memory and compares its lines, in
 * order, with the expected ones. The sheet helpers put a decoy parameter after each identifier, so
 * every case also shows that other records are left alone. The tests cover the rules for one
 * value, repeats within a sheet, which records count as identifiers, and what is kept apart
 * between sheets. The last ones cover the conditions that end a run and the cell a line points at.
 */
#include "checks/commands/check_27_2_func_iden.h"

#include "errors.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::cell;
using tabrix::test27::row;
using tabrix::test27::Sheet;

namespace {

// The order must match the cells of each record below; 值(H) is the sixth column, hence column F in
// the place test.
const QStringList kLabels = {"序号", "事件名称", "功能标识/参数名", "字节数", "值类型", "值(H)", "说明"};

// One event per function identifier value, each followed by a parameter
// whose value must not be taken for an identifier.
Sheet identifierCells(const std::vector<CellValue> &values)
{
    // Each value takes two records, so the second value stands in the third record.
    std::vector<std::vector<CellValue>> records;
    int serial = 1;
    for (const CellValue &v : values) {
        records.push_back({cell(QString::number(serial++)), cell("事件"), cell("功能标识"), cell("1"), cell("值"), v,
                           cell("说明")});
        // If this value were taken for an identifier, its 7 characters would add a line for
        // exceeding 2 bytes.
        records.push_back(row({"", "", "参数", "1", "值", "FFFFFFH", "说明"}));
    }
    return Sheet().withTable(kLabels, records);
}

// For text values only; number cells go through identifierCells() directly.
Sheet identifiers(const QStringList &texts)
{
    std::vector<CellValue> values;
    for (const QString &t : texts)
        values.push_back(cell(t));
    return identifierCells(values);
}

QStringList run(const std::vector<Sheet> &sheets, const QString &form = "27.2")
{
    RecordingSink sink;
    check_27_2_func_iden::check(CheckContext(sink, Scope{}, test27::workbook(form, sheets)));
    return sink.lines();
}

// The prefix holds the default injection code, so it fits only sheets that keep it.
QString line(const QString &rest)
{
    return QStringLiteral("注入代号'0423-A1-C1-01'的功能标识取值") + rest;
}

struct Case {
    const char *what;
    Sheet sheet;
    QStringList expected;
};

} // namespace

// The cases fix the order of the rules: '12345H' has an even 6 characters but is reported as too
// long, and '0xH' as lower-case before its x counts as outside 0-F. The byte count is half the
// characters before the H: 1 for '01H', 2 for '0003H', 0 for a bare 'H'. It is compared last, with
// the first value that broke no earlier rule, so '123H' fixes nothing and '0001H' sets the count
// to 2.
TEST(FunctionIdentifierRules, EachValueIsJudgedByTheFirstRuleItBreaks)
{
    const QString thousandDigits = QString(1000, QLatin1Char('F')) + QLatin1Char('H');
    const std::vector<Case> cases = {
        {"same byte counts", identifiers({"01H", "02H", "FFH"}), {}},
        {"two bytes after one byte", identifiers({"01H", "02H", "0003H"}),
         {line("'0003H'字节数'2'与第一个合法的功能标识取值'01H'的字节数'1'不同")}},
        {"odd length over 5 is too long, not even", identifiers({"12345H"}), {line("'12345H'超过2字节")}},
        {"even length", identifiers({"123H"}), {line("(包含H)'123H'不是奇数个字符")}},
        {"lower-case digit", identifiers({"0a1H"}), {line("'0a1H'未大写")}},
        {"lower-case h is the last-character rule", identifiers({"01h"}), {line("'01h'最后一个字符不是'H'")}},
        {"character outside 0-F", identifiers({"0G1H"}), {line("'0G1H'有字符超出0~F，不是正确的十六进制格式")}},
        {"full-width digits", identifiers({"０１H"}), {line("'０１H'有字符超出0~F，不是正确的十六进制格式")}},
        {"0x prefix", identifiers({"0xH"}), {line("'0xH'未大写")}},
        {"1000 digits", identifiers({thousandDigits}), {line("'" + thousandDigits + "'超过2字节")}},
        {"a bare H is 0 bytes and fixes the sheet's count", identifiers({"H", "01H"}),
         {line("'01H'字节数'1'与第一个合法的功能标识取值'H'的字节数'0'不同")}},
        {"invalid values do not fix the byte count", identifiers({"123H", "0001H", "01H"}),
         {line("(包含H)'123H'不是奇数个字符"), line("'01H'字节数'1'与第一个合法的功能标识取值'0001H'的字节数'2'不同")}},
        {"carriage return: quoted after removal, then judged", identifiers({"01\rH", "02H"}),
         {line("'01H'包含有换行符")}},
        {"space: quoted before removal, then judged", identifiers({"0 1H", "0002H"}),
         {line("'0 1H'包含有空格符"), line("'0002H'字节数'2'与第一个合法的功能标识取值'01H'的字节数'1'不同")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run({c.sheet}), c.expected) << c.what;
}

// Repeat lines come before the lines on single values, and counting uses the cell as read, type
// included. So '01H' and '0 1H' are no repeat although both clean to '01H', and neither are the
// number 1 and the text '1'. Two empty cells give one repeat line and then a line each.
TEST(FunctionIdentifierRules, RepeatsAreCountedOnTheValuesAsRead)
{
    const std::vector<Case> cases = {
        {"a repeated value, each copy then judged", identifiers({"01H", "02H", "01H"}), {line("'01H'出现'2'次")}},
        {"repeats in order of first occurrence", identifiers({"02H", "01H", "01H", "02H", "02H"}),
         {line("'02H'出现'3'次"), line("'01H'出现'2'次")}},
        {"empty cells are one value", identifiers({"", "01H", ""}),
         {line("'nan'出现'2'次"), line("为'nan'"), line("为'nan'")}},
        {"repeats before cleaning: '01H' and '0 1H' differ", identifiers({"01H", "0 1H"}),
         {line("'0 1H'包含有空格符")}},
        {"a number and a text of the same cell text differ",
         identifierCells({CellValue::ofNumber(1), cell("1")}),
         {line("'1'最后一个字符不是'H'"), line("'1'最后一个字符不是'H'")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run({c.sheet}), c.expected) << c.what;
}

TEST(FunctionIdentifierRules, OnlyRecordsNamedExactlyFunctionIdentifierCount)
{
    // All records share one valid value, so the number in the repeat line is the number of names
    // accepted: 2 of the 3 in the second case.
    const auto sheetWithNames = [](const QStringList &names) {
        std::vector<std::vector<CellValue>> records;
        for (const QString &n : names)
            records.push_back(row({"1", "事件", n, "1", "值", "0001H", "说明"}));
        return Sheet().withTable(kLabels, records);
    };
    const std::vector<Case> cases = {
        {"no identifier", sheetWithNames({"参数", "功能标识码"}), {"注入代号'0423-A1-C1-01'没有功能标识"}},
        {"names are cleaned of spaces and carriage returns silently",
         sheetWithNames({"功能 标识", "功能标识\r", "01H"}), {line("'0001H'出现'2'次")}},
        {"an empty name does not count", sheetWithNames({""}), {"注入代号'0423-A1-C1-01'没有功能标识"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run({c.sheet}), c.expected) << c.what;
}

// One byte on the first sheet and two on the second give no line, since the count starts afresh on
// each sheet. The space and carriage return in the second code bring no line here either.
TEST(FunctionIdentifierRules, EachSheetHasItsOwnByteCountAndCleanedCode)
{
    Sheet second = identifiers({"0001H", "0002H"});
    second.code = "0423-A1-C1-02 \r";
    const QStringList expected = {line("'01H'出现'2'次")};
    EXPECT_EQ(run({identifiers({"01H", "01H"}), second}), expected);
}

// Lines reported before the guard stay, and the sheets after it are not checked: the last bad
// sheet would repeat badLine.
TEST(FunctionIdentifierWorkbook, GuardsEndTheWholeCheckAfterOneLine)
{
    Sheet narrow = identifiers({"01H", "123H"});
    // One column short of the 47 of a command sheet.
    narrow.width = 46;
    Sheet noCode = identifiers({"123H"});
    noCode.code = "";
    const Sheet bad = identifiers({"123H"});
    const QString badLine = line("(包含H)'123H'不是奇数个字符");

    const std::vector<std::pair<std::vector<Sheet>, QStringList>> cases = {
        {{bad, narrow, bad}, {badLine, "不是正确的IDS表格"}},
        {{bad, noCode, bad}, {badLine, "sheet:'接口数据单27.2 (2)'的注入代号'nan'为空"}},
    };
    for (const auto &[sheets, expected] : cases)
        EXPECT_EQ(run(sheets), expected);
}

TEST(FunctionIdentifierWorkbook, DamagedSheetsEndTheRunWithAFailure)
{
    Sheet noValueColumn = Sheet().withTable({"序号", "事件名称", "功能标识/参数名"}, {row({"1", "a", "功能标识"})});
    // Differs from an empty cell, which is reported as 'nan': a value of nothing but spaces ends
    // in a Failure.
    Sheet spacesOnly = identifiers({"  "});
    Sheet shortGrid = identifiers({"01H"});
    shortGrid.height = 5;
    Sheet noTable;
    for (const Sheet &s : {noValueColumn, spacesOnly, shortGrid, noTable})
        EXPECT_THROW(run({s}), Failure);
}

// The first sheet has no identifiers, so its line can name only the sheet. On the second, records
// start at row 12 and '123H' is in the third, hence row 14.
TEST(FunctionIdentifierWorkbook, LinesPointAtTheValueCell)
{
    RecordingSink sink;
    const PlaceScope atWorkbook(sink, QStringLiteral("/ids/27.2.xls"));
    check_27_2_func_iden::check(CheckContext(
        sink, Scope{},
        test27::workbook("27.2", {identifiers(QStringList{}), identifiers({"01H", "123H"})}, QStringLiteral("/ids/27.2.xls"))));
    // Both lines come from one run, so their order is the order of the sheets.
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].place.sheetIndex, 0); // "没有功能标识": the sheet, no cell
    EXPECT_EQ(placed[0].place.row, 0);
    EXPECT_EQ(placed[1].place.workbook, QStringLiteral("/ids/27.2.xls"));
    EXPECT_EQ(placed[1].place.sheetIndex, 1);
    EXPECT_EQ(placed[1].place.cellName(), QStringLiteral("F14")); // 值(H) of the third record
}
