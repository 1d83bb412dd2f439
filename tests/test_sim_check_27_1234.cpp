/*
 * Runs the joint check of forms 27.1 to 27.4 and compares the recorded lines exactly, order
 * included. A test describes each form as a list of sheets; workbooks() makes four in-memory
 * workbooks of them, findings() runs the check and strips its start and closing lines, and
 * expectCases() does that for a table of cases. Tests that need an early end or the place of a
 * line call the check with their own sink, since findings() expects both outer lines. The last two
 * tests run inspect() on folders instead, which shows where the joint lines fall among those of
 * the other steps.
 */
#include "checks/joint/sim_check_27_1234.h"

#include "checks/commands/ts_27.h"
#include "errors.h"
#include "inspect.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::Sheet;

namespace {

// Sets only the two values compared between forms and leaves the rest of the sheet at its
// defaults. An empty string gives an empty cell, which the check reads and reports as 'nan'.
Sheet command(const QString &code, const QString &length)
{
    Sheet s;
    s.code = code;
    s.length = length;
    return s;
}

// The three codes differ only in the last digit, so they sort as kA, kB, kC; the case on sorted
// sets relies on that.
const QString kA = QStringLiteral("0423-A1-C1-01");
const QString kB = QStringLiteral("0423-A1-C1-02");
const QString kC = QStringLiteral("0423-A1-C1-03");

// The four numbers are sheet counts in form order. Chained arg() calls fill them, each call
// replacing the lowest placeholder left, so the counts must be given from 27.1 to 27.4.
const QString kStart = QStringLiteral(
    "正在同时处理27.1单(共有%1个表单)、27.2单(共有%2个表单)、27.3单(共有%3个表单)和27.4单(共有%4个表单)");
const QString kDone = QStringLiteral("同时检查27.1单、27.2单、27.3单和27.4单完成！");

// The order of commandForms() decides which form an entry belongs to: the cases rely on index 0
// being 27.1 and index 3 being 27.4. The paths name no real files; they only show up in messages
// and places.
std::vector<Workbook> workbooks(const std::array<std::vector<Sheet>, 4> &forms)
{
    std::vector<Workbook> out;
    const QStringList names = ts_27::commandForms();
    for (int f = 0; f < 4; ++f)
        out.push_back(test27::workbook(names[f], forms[std::size_t(f)], "/ids/" + names[f] + ".xls"));
    return out;
}

// The lines between the start and the closing line, which must be there.
QStringList findings(const std::array<std::vector<Sheet>, 4> &forms)
{
    RecordingSink sink;
    sim_check_27_1234::check(CheckContext(sink, Scope{}, test::commandForms(workbooks(forms))));
    QStringList lines = sink.lines();
    // value() returns an empty string for an index out of range, so a run that wrote nothing fails
    // these expectations instead of crashing.
    EXPECT_EQ(lines.value(0), kStart.arg(forms[0].size()).arg(forms[1].size()).arg(forms[2].size()).arg(forms[3].size()));
    EXPECT_EQ(lines.value(lines.size() - 1), kDone);
    return lines.mid(1, lines.size() - 2);
}

// The arguments are not in the order of the text: both forms come first, then the code, which is
// printed twice, then the length in form a and the length in form b. Filling all five in one arg()
// call keeps a percent sign in a value from being taken for a placeholder.
QString differs(const QString &a, const QString &b, const QString &code, const QString &lenA, const QString &lenB)
{
    return QStringLiteral("%1单的注入代号'%3'的指令数据长度'%4'与%2单的注入代号'%3'的指令数据长度'%5'不一致")
        .arg(a, b, code, lenA, lenB);
}

// The sheets are listed per form from 27.1 to 27.4, and the expected lines leave out the start and
// closing lines, as findings() does. The text is printed when the case fails.
struct Case {
    const char *what;
    std::array<std::vector<Sheet>, 4> forms;
    QStringList expected;
};

void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(findings(c.forms), c.expected) << c.what;
}

} // namespace

TEST(CommandCodesAcrossForms, MissingCodes)
{
    // Equal lengths everywhere keep length findings out of these cases.
    const Sheet a = command(kA, "0AH"), b = command(kB, "0AH"), c = command(kC, "0AH");
    expectCases({
        {"all forms agree", {{{a, b}, {b, a}, {a}, {a, b}}}, {}},
        {"a code only in 27.3 gives one line", {{{a}, {a}, {a, c}, {a}}},
         {"在27.3单出现但在27.4单未出现的注入代号:{'0423-A1-C1-03'}"}},
        {"a code only in 27.4 gives the last line", {{{a}, {a}, {a}, {a, c}}},
         {"在27.4单出现但在27.1、27.2和27.3单未出现的注入代号:{'0423-A1-C1-03'}"}},
        {"a 27.4 code found in 27.3 alone is not missing", {{{a}, {a}, {a, c}, {a, c}}}, {}},
        {"codes in a set are sorted", {{{a, c, b}, {a}, {a}, {a, b, c}}},
         {"在27.1单出现但在27.2单未出现的注入代号:{'0423-A1-C1-02', '0423-A1-C1-03'}"}},
    });
}

TEST(CommandCodesAcrossForms, EveryMissingSetInOrder)
{
    // A is absent from 27.3 and D from 27.1 and 27.2, yet neither gives a line: those directions
    // are not checked. The five pairwise lines come first, and the one for 27.4 against the other
    // three together comes last.
    const auto only = [](const QString &code) { return command(code, "0AH"); };
    // 27.1: A, B; 27.2: A, C; 27.3: D; 27.4: A, E.
    const QStringList expected = {
        "在27.2单出现但在27.1单未出现的注入代号:{'C'}",
        "在27.1单出现但在27.2单未出现的注入代号:{'B'}",
        "在27.1单出现但在27.4单未出现的注入代号:{'B'}",
        "在27.2单出现但在27.4单未出现的注入代号:{'C'}",
        "在27.3单出现但在27.4单未出现的注入代号:{'D'}",
        "在27.4单出现但在27.1、27.2和27.3单未出现的注入代号:{'E'}",
    };
    EXPECT_EQ(findings({{{only("A"), only("B")}, {only("A"), only("C")}, {only("D")}, {only("A"), only("E")}}}), expected);
}

// Lengths are compared as text, so '0AH' and 'AH' differ. Four pairs are compared, in this order:
// 27.1 with 27.2, then 27.1, 27.2 and 27.3 each with 27.4. In the case with a repeated code,
// keeping the first length 1H would give two lines, against 27.2 and 27.4; the later 2H gives
// none.
TEST(CommandCodesAcrossForms, DifferingLengths)
{
    expectCases({
        {"0AH, 0AH and AH: the two pairs with 27.4",
         {{{command(kA, "0AH")}, {command(kA, "0AH")}, {command(kA, "AH")}, {command(kA, "AH")}}},
         {differs("27.1", "27.4", kA, "0AH", "AH"), differs("27.2", "27.4", kA, "0AH", "AH")}},
        {"every pair in order",
         {{{command(kA, "1H")}, {command(kA, "2H")}, {command(kA, "3H")}, {command(kA, "4H")}}},
         {differs("27.1", "27.2", kA, "1H", "2H"), differs("27.1", "27.4", kA, "1H", "4H"),
          differs("27.2", "27.4", kA, "2H", "4H"), differs("27.3", "27.4", kA, "3H", "4H")}},
        {"27.3 is not compared with 27.1 or 27.2",
         {{{command(kA, "1H")}, {command(kA, "1H")}, {command(kA, "3H")}, {command(kA, "1H")}}},
         {differs("27.3", "27.4", kA, "3H", "1H")}},
        {"a later sheet with the same code replaces the length",
         {{{command(kA, "1H"), command(kA, "2H")}, {command(kA, "2H")}, {command(kA, "2H")}, {command(kA, "2H")}}},
         {}},
        {"codes and lengths are compared cleaned",
         {{{command(kA + " ", "0A H")}, {command(kA, "0AH")}, {command(kA, "0AH")}, {command(kA, "0AH")}}},
         {"27.1单的注入代号'0423-A1-C1-01'中包含有空格",
          "27.1单的注入代号'0423-A1-C1-01'的指令数据长度'0AH'包含有空格"}},
    });
}

// Reading lines come before all comparisons. For one sheet the order is code, then length, then
// the missing 'H'; an empty length also gets the last line because 'nan' does not end in 'H'. Each
// cleaning step prints the value it leaves: "0\r A" is shown as '0 A' once the carriage return is
// gone, then as '0A' without the space, and that last text is what gets compared.
TEST(CommandCodesAcrossForms, ReadingReportsEmptyCellsAndLengthsWithoutH)
{
    expectCases({
        {"an empty length: its lines, then 'nan' differs from the real length",
         {{{command(kA, "")}, {command(kA, "0AH")}, {command(kA, "0AH")}, {command(kA, "0AH")}}},
         {"27.1单的sheet1的指令数据长度'nan'为空", "27.1单的注入代号'0423-A1-C1-01'的指令数据长度'nan'结尾不是'H'",
          differs("27.1", "27.2", kA, "nan", "0AH"), differs("27.1", "27.4", kA, "nan", "0AH")}},
        {"an empty code: its lines, and it enters no mapping",
         {{{command(kA, "0AH")}, {command(kA, "0AH"), command("", "0BH")}, {command(kA, "0AH")},
           {command(kA, "0AH")}}},
         {"27.2单的sheet2的注入代号'nan'为空"}},
        {"both empty", {{{command(kA, "0AH")}, {command(kA, "0AH")}, {command("", "")}, {command(kA, "0AH")}}},
         {"27.3单的sheet1的注入代号'nan'为空", "27.3单的sheet1的指令数据长度'nan'为空",
          "27.3单的注入代号'nan'的指令数据长度'nan'结尾不是'H'"}},
        {"carriage returns before spaces, each line after its removal",
         {{{command(kA, "0AH")}, {command(kA, "0AH")}, {command(kA, "0AH")}, {command("0423 -A1-\rC1-01", "0\r A")}}},
         {"27.4单的注入代号'0423 -A1-C1-01'中包含有换行符", "27.4单的注入代号'0423-A1-C1-01'中包含有空格",
          "27.4单的注入代号'0423-A1-C1-01'的指令数据长度'0 A'包含有换行符",
          "27.4单的注入代号'0423-A1-C1-01'的指令数据长度'0A'包含有空格",
          "27.4单的注入代号'0423-A1-C1-01'的指令数据长度'0A'结尾不是'H'", differs("27.1", "27.4", kA, "0AH", "0A"),
          differs("27.2", "27.4", kA, "0AH", "0A"), differs("27.3", "27.4", kA, "0AH", "0A")}},
    });
}

// A workbook of the wrong form ends the check before the start line, while a sheet that is too
// narrow ends it during reading, after lines already written. The closing line appears in neither
// case.
TEST(CommandCodesAcrossForms, WrongFormsAndNarrowSheetsEndTheCheck)
{
    const Sheet a = command(kA, "0AH");
    Sheet narrow = a;
    narrow.width = 46;
    {
        RecordingSink sink;
        std::vector<Workbook> books = workbooks({{{a}, {a}, {a}, {a}}});
        // The third entry is read as 27.3. Its path says 27.3 but its content is a 27.4 form, so
        // this shows that the content decides and the path is only quoted.
        books[2] = test27::workbook("27.4", {a}, "/ids/27.3.xls");
        sim_check_27_1234::check(CheckContext(sink, Scope{}, test::commandForms(books)));
        EXPECT_EQ(sink.lines(), QStringList{"请确认'/ids/27.3.xls'是否是27.3单导出的excel文件"});
    }
    {
        RecordingSink sink;
        // The narrow sheet is the last one read, so the 27.2 findings stand before the final line,
        // and the start line still counts it among the two 27.4 sheets. 27.2 has no usable code
        // here, which a comparison would report as a missing kA; no such line may appear.
        sim_check_27_1234::check(CheckContext(sink, Scope{}, test::commandForms(workbooks({{{a}, {command("", "")}, {a}, {a, narrow}}}))));
        const QStringList expected = {kStart.arg(1).arg(1).arg(1).arg(2), "27.2单的sheet1的注入代号'nan'为空",
                                      "27.2单的sheet1的指令数据长度'nan'为空",
                                      "27.2单的注入代号'nan'的指令数据长度'nan'结尾不是'H'", "不是正确的IDS表格"};
        EXPECT_EQ(sink.lines(), expected);
    }
    {
        // The same refusal with workbooks read from disk, where the 27.4 file is passed for 27.3
        // as well.
        RecordingSink sink;
        sim_check_27_1234::check(CheckContext(sink, Scope{},
                                              test::readForms({{"27.1", test::fixturePath("cmd27/form27_1.xls")},
                                                               {"27.2", test::fixturePath("cmd27/form27_2.xls")},
                                                               {"27.3", test::fixturePath("cmd27/form27_4.xls")},
                                                               {"27.4", test::fixturePath("cmd27/form27_4.xls")}})));
        EXPECT_EQ(sink.lines(),
                  QStringList{QStringLiteral("请确认'%1'是否是27.3单导出的excel文件").arg(test::fixturePath("cmd27/form27_4.xls"))});
    }
}

TEST(CommandCodesAcrossForms, DamagedHeadersEndTheRunWithAFailure)
{
    const Sheet a = command(kA, "0AH");
    Sheet shortGrid = a;
    shortGrid.height = 6; // no grid row 6: the command data length cannot be read
    // A length of only a space and a carriage return throws, unlike an empty cell, which is
    // reported as 'nan' and lets the run go on. The exception leaves findings() before its own
    // expectations are reached.
    EXPECT_THROW(findings({{{a}, {a}, {a}, {a, command(kA, " \r")}}}), Failure);
    RecordingSink sink;
    EXPECT_THROW(sim_check_27_1234::check(CheckContext(sink, Scope{}, test::commandForms(workbooks({{{a}, {shortGrid}, {a}, {a}}})))), Failure);
}

TEST(CommandCodesAcrossForms, LinesPointAtTheFirstFormTheyName)
{
    RecordingSink sink;
    // Gives six lines: start, kB missing from 27.4, kC found only in 27.4, kA as 1H against 2H for
    // 27.1 and again for 27.2, and the closing line.
    sim_check_27_1234::check(CheckContext(sink, Scope{}, test::commandForms(workbooks({{{command(kA, "1H")}, {command(kA, "1H")}, {command(kB, "1H")}, {command(kC, "1H"), command(kA, "2H")}}}))));
    const auto placed = sink.placedLines();
    // Must stop the test on a wrong count, because at() indexes without a range check.
    ASSERT_EQ(placed.size(), 6u);
    const auto at = [&](int i) { return placed[std::size_t(i)].place; };
    EXPECT_TRUE(at(0).isEmpty()); // the start line is a banner, no finding
    EXPECT_EQ(at(1).workbook, QStringLiteral("/ids/27.3.xls")); // 27.3 codes missing from 27.4
    // A set of missing codes concerns the whole workbook, so its place has no sheet.
    EXPECT_EQ(at(1).sheetIndex, -1);
    EXPECT_EQ(at(2).workbook, QStringLiteral("/ids/27.4.xls")); // 27.4 codes missing from the others
    EXPECT_EQ(at(3).workbook, QStringLiteral("/ids/27.1.xls")); // 27.1 against 27.4: the 27.1 length cell
    EXPECT_EQ(at(3).sheetIndex, 0);
    EXPECT_EQ(at(3).cellName(), QStringLiteral("AQ8"));
    EXPECT_EQ(at(4).workbook, QStringLiteral("/ids/27.2.xls"));
}

TEST(CommandCodesAcrossForms, ReadingOneWorkbookGivesItsCodeMapping)
{
    RecordingSink sink;
    // kB comes twice: it keeps its first position in the mapping but takes the length of the later
    // sheet. The sheet with the empty code is reported and skipped.
    const auto mapping = ts_27::get_codename_data_len(
        sink, test27::workbook("27.4", {command(kB, "1H"), command(kA, "2H"), command("", "3H"), command(kB, "4H")}));
    ASSERT_TRUE(mapping.has_value());
    std::vector<std::pair<QString, QString>> entries;
    for (const ts_27::CodeLength &e : mapping->entries())
        entries.emplace_back(e.code, e.length);
    const std::vector<std::pair<QString, QString>> expected = {{kB, "4H"}, {kA, "2H"}};
    EXPECT_EQ(entries, expected);
    // The sheet index moves along with the length: 3 is the fourth sheet, counted from 0, whereas
    // the messages count sheets from 1.
    EXPECT_EQ(mapping->find(kB)->sheetIndex, 3);
    EXPECT_EQ(sink.lines(), QStringList{"27.4单的sheet3的注入代号'nan'为空"});
}

TEST(CommandCodesAcrossForms, AFolderRunChecksEventBytesThenCodesAfterForm27_4)
{
    RecordingSink sink;
    inspect(sink, test::fixturePath("cmd27"), Scope{});
    const QStringList lines = sink.lines();
    const QString separator = QStringLiteral("=~").repeated(50);
    // The joint step is the last one for this folder, so its lines follow the last separator. The
    // assertion on begin guards the look at the line before it.
    const int begin = int(lines.lastIndexOf(separator));
    ASSERT_GT(begin, 0);
    ASSERT_TRUE(lines.value(begin - 1).contains(QStringLiteral("检查27.4单完成")));
    const QStringList expected = {
        "注入代号'0423-A1-C1-02'的序号为'1'事件字节数和'7'超过指令数据长度'0'",
        kStart.arg(2).arg(2).arg(1).arg(3),
        "在27.4单出现但在27.1、27.2和27.3单未出现的注入代号:{'0423-A1-C1-09'}",
        differs("27.1", "27.4", kA, "0AH", "AH"),
        differs("27.2", "27.4", kA, "0AH", "AH"),
        differs("27.3", "27.4", kA, "0AH", "AH"),
        kDone,
    };
    EXPECT_EQ(lines.mid(begin + 1, expected.size()), expected);
    // The closing rule directly after the expected lines proves that the step wrote nothing more.
    EXPECT_EQ(lines.value(begin + 1 + int(expected.size())), QStringLiteral("~~").repeated(50));
}

TEST(SampleFolder, CommandFindingsAreTheDeliberateOnes)
{
    RecordingSink sink;
    inspect(sink, test::sourcePath("samples/ids"), Scope{});
    const QStringList lines = sink.lines();
    // The lines of one folder step: from after its separator to the next one.
    const auto step = [&](const QString &firstLine) {
        // A step is found by its first line and ends before the next separator. If either is
        // absent the result is an empty list, so the comparison fails rather than showing lines of
        // another step.
        const int begin = int(lines.indexOf(firstLine));
        const int end = int(lines.indexOf(QStringLiteral("=~").repeated(50), begin));
        return begin < 0 || end < 0 ? QStringList{} : lines.mid(begin, end - begin);
    };
    const QString c3 = QStringLiteral("0423-A1-C1-03");
    const QStringList form27_2 = {
        "<font color=#fba9d5 size=5>正在处理27.2单，共有5个表单</font>",
        "注入代号'0423-A1-C1-03'的功能标识取值'0004H'字节数'2'与第一个合法的功能标识取值'03H'的字节数'1'不同",
        "<font color=#03F0D4 size=5>检查27.2单完成！</font>",
    };
    EXPECT_EQ(step(form27_2.first()), form27_2);
    // The 27.3 code starts with 0432 where the other codes here start with 0423, so 27.4 lacks it.
    // No line follows for 27.4 itself, as each of its codes occurs in at least one other form.
    const QStringList joint = {
        "注入代号'0423-A1-C1-04'的序号为'3'事件字节数和'13'超过指令数据长度'12'",
        kStart.arg(5).arg(5).arg(5).arg(5),
        "在27.3单出现但在27.4单未出现的注入代号:{'0432-A1-C1-02'}",
        differs("27.1", "27.4", c3, "0CH", "CH"),
        differs("27.2", "27.4", c3, "0CH", "CH"),
        differs("27.3", "27.4", c3, "0CH", "CH"),
        kDone,
    };
    EXPECT_EQ(step(joint.first()), joint);
    for (const QString form : {"27.1", "27.4"}) {
        const QString start = QStringLiteral("<font color=#fba9d5 size=5>正在处理%1单，共有5个表单</font>").arg(form);
        EXPECT_EQ(step(start).size(), 2) << form.toStdString(); // start and end line only
    }
}
