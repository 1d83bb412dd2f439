/*
 * Runs the event serial check on sheets whose records differ only in their serial cell, and
 * compares the lines, in order, with the expected ones. The rule cases show how serials are
 * cleaned, tested for digits and then counted for repeats. The workbook tests show that sheets are
 * judged separately on the four command forms, which conditions end the run, and which cell a
 * repeat points at.
 */
#include "checks/commands/check_27_event_serial.h"

#include "errors.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::cell;
using tabrix::test27::Sheet;

namespace {

const QStringList kLabels = {"序号", "参数名称", "说明"};

// Takes cells rather than texts so that a case can hold number cells, which the check treats
// differently from the same digits as text.
Sheet serialCells(const std::vector<CellValue> &serials)
{
    std::vector<std::vector<CellValue>> rows;
    for (const CellValue &s : serials)
        rows.push_back({s, cell("参数"), cell("/")});
    return Sheet().withTable(kLabels, rows);
}

Sheet serials(const QStringList &texts)
{
    std::vector<CellValue> cells;
    for (const QString &t : texts)
        cells.push_back(cell(t));
    return serialCells(cells);
}

QStringList run(const std::vector<Sheet> &sheets, const QString &form = "27.1")
{
    RecordingSink sink;
    check_27_event_serial::check(CheckContext(sink, Scope{}, test27::workbook(form, sheets)));
    return sink.lines();
}

// Stops before 序号 because some of the messages go on with 事件序号 instead.
QString line(const QString &rest)
{
    return QStringLiteral("注入代号'0423-A1-C1-01'的") + rest;
}

struct Case {
    const char *what;
    Sheet sheet;
    QStringList expected;
};

} // namespace

// Unlike the function identifiers, serials are counted after cleaning, so '1' and '1 ' are a
// repeat, reported after the line on the space. Empty cells and number cells are left out; when
// nothing else remains, the sheet gets the one line for having no serials. A text of spaces does
// remain, as an empty serial, and two of them count as a repeat.
TEST(EventSerialRules, SerialsAreDigitsAndNotRepeated)
{
    const std::vector<Case> cases = {
        {"numbered from 1 without gaps", serials({"1", "2", "3"}), {}},
        {"a repeat is reported, a gap is not", serials({"1", "2", "2", "5"}), {line("序号'2'重复出现'2'次")}},
        {"repeats in order of first occurrence", serials({"3", "1", "1", "3", "3"}),
         {line("序号'3'重复出现'3'次"), line("序号'1'重复出现'2'次")}},
        {"empty cells are no serials", serials({"1", "", "", "2"}), {}},
        {"repeats are counted after cleaning", serials({"1", "1 "}),
         {line("序号'1'包含空格"), line("序号'1'重复出现'2'次")}},
        {"a carriage return, then a space, each quoting the serial cleaned so far", serials({"1\r 2"}),
         {line("事件序号'1 2'包含换行符"), line("序号'12'包含空格")}},
        {"characters other than 0-9", serials({"1.1", "A", "２", "-1"}),
         {line("序号'1.1'包含有0~9以外的字符"), line("序号'A'包含有0~9以外的字符"),
          line("序号'２'包含有0~9以外的字符"), line("序号'-1'包含有0~9以外的字符")}},
        {"a serial that cleaning empties passes the character test", serials({"  ", "  "}),
         {line("序号''包含空格"), line("序号''包含空格"), line("序号''重复出现'2'次")}},
        {"a sheet without serials", serials({"", ""}), {line("事件序号为空")}},
        {"number cells are not serials", serialCells({CellValue::ofNumber(1), CellValue::ofNumber(1)}),
         {line("事件序号为空")}},
        {"a number cell beside a text serial is left out, so no repeat", serialCells({CellValue::ofNumber(1), cell("1")}),
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run({c.sheet}), c.expected) << c.what;
}

// The serial '1' stands once on the first sheet and twice on the second; the count of 2, not 3,
// shows that repeats stay within a sheet. The code's trailing space is reported first, and later
// lines quote the cleaned code.
TEST(EventSerialWorkbook, EveryCommandFormIsCheckedSheetBySheet)
{
    Sheet second = serials({"1", "1"});
    second.code = "0423-A1-C1-02 ";
    const QStringList expected = {"注入代号'0423-A1-C1-02'中包含有空格",
                                  "注入代号'0423-A1-C1-02'的序号'1'重复出现'2'次"};
    for (const QString form : {"27.1", "27.2", "27.3", "27.4"})
        EXPECT_EQ(run({serials({"1", "2"}), second}, form), expected) << form.toStdString();
}

// The third sheet would give badLine again if the run went on past the guard.
TEST(EventSerialWorkbook, GuardsEndTheWholeCheckAfterOneLine)
{
    const Sheet bad = serials({"x"});
    Sheet narrow = bad;
    narrow.width = 46;
    Sheet noCode = bad;
    noCode.code = "";
    const QString badLine = line("序号'x'包含有0~9以外的字符");

    EXPECT_EQ(run({bad, narrow, bad}), (QStringList{badLine, "不是正确的IDS表格"}));
    EXPECT_EQ(run({bad, noCode, bad}), (QStringList{badLine, "sheet:'接口数据单27.1 (2)'的注入代号'nan'为空"}));
}

// These sheets raise an exception instead of giving a line, so run() does not return.
TEST(EventSerialWorkbook, DamagedSheetsEndTheRunWithAFailure)
{
    const Sheet noSerialColumn = Sheet().withTable({"参数名称", "说明"}, {{cell("a"), cell("b")}});
    Sheet shortGrid = serials({"1"});
    shortGrid.height = 3;
    for (const Sheet &s : {noSerialColumn, shortGrid, Sheet()})
        EXPECT_THROW(run({s}), Failure);
}

// The repeated 2 stands in rows 13 and 14; both occurrences share one line, placed at the first.
TEST(EventSerialWorkbook, RepeatLinesPointAtTheFirstOccurrence)
{
    RecordingSink sink;
    check_27_event_serial::check(CheckContext(sink, Scope{}, test27::workbook("27.3", {serials({"1", "2", "2"})})));
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].place.cellName(), QStringLiteral("A13"));
}
