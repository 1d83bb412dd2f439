/*
 * Checks that the bytes of each event in form 27.2 fit into the data length of the command with
 * the same injection code in form 27.1. command() and events() build one sheet of either form,
 * run() hands both workbooks to the check and returns the recorded lines, and the tables compare
 * these with the expected ones. The available bytes are the hexadecimal length less 6, or less 12
 * when a value marks the command as time-stamped. Input the check cannot accept ends it in two
 * ways, after one refusal line or with a Failure, and each has its own test.
 */
#include "checks/joint/sim_check_27_12_byte.h"

#include "errors.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::row;
using tabrix::test27::Sheet;

namespace {

// The default of both builders, so a command and its events match unless a test passes another
// code.
const QString kCode = QStringLiteral("0423-A1-C1-01");

// A form 27.1 sheet with command data length `length` and the given 值
// texts.
Sheet command(const QString &length, const QStringList &values = {"0H"}, const QString &code = kCode)
{
    // One table row per value, so a test can put several values in one command. A single matching
    // value among them is enough to time-stamp it.
    std::vector<std::vector<CellValue>> rows;
    for (const QString &v : values)
        rows.push_back(row({"1", "参数", "1", v}));
    Sheet s = Sheet().withTable({"序号", "参数名称", "字节数", "值"}, rows);
    s.length = length;
    s.code = code;
    return s;
}

// A form 27.2 sheet from (序号, 字节数) pairs; "" leaves 序号 empty.
Sheet events(const std::vector<std::pair<QString, QString>> &records, const QString &code = kCode)
{
    // A record with an empty serial continues the event above it: ("1", "8") followed by ("", "8")
    // is one event of 16 bytes.
    std::vector<std::vector<CellValue>> rows;
    for (const auto &[serial, bytes] : records)
        rows.push_back(row({serial, "事件", "参数", bytes}));
    Sheet s = Sheet().withTable({"序号", "事件名称", "功能标识/参数名", "字节数"}, rows);
    s.code = code;
    return s;
}

// A Failure is not caught here, which lets the test of damaged input expect it from this call.
QStringList run(const std::vector<Sheet> &form27_1, const std::vector<Sheet> &form27_2)
{
    RecordingSink sink;
    sim_check_27_12_byte::check(CheckContext(sink, Scope{},
                                             test::forms({{"27.1", test27::workbook("27.1", form27_1, "/ids/27.1.xls")},
                                                          {"27.2", test27::workbook("27.2", form27_2, "/ids/27.2.xls")}})));
    return sink.lines();
}

// The last number is what remains for events and not the length in the cell: for 20H it is 26, as
// a decimal text.
QString tooMany(const QString &serial, const QString &sum, const QString &available, const QString &code = kCode)
{
    return QStringLiteral("注入代号'%1'的序号为'%2'事件字节数和'%3'超过指令数据长度'%4'").arg(code, serial, sum, available);
}

QString lengthLine(const QString &length, const QString &rest)
{
    return QStringLiteral("27.1单中注入代号'%1'的指令数据长度'%2'%3").arg(kCode, length, rest);
}

struct Case {
    const char *what;
    std::vector<Sheet> form27_1;
    std::vector<Sheet> form27_2;
    QStringList expected;
};

void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(run(c.form27_1, c.form27_2), c.expected) << c.what;
}

} // namespace

// 20H is 32, which leaves 32 - 6 = 26 bytes; 8 + 8 + 8 = 24 fits, another 4 makes 28 and does not,
// and exactly 26 still passes. A time-stamped command leaves 32 - 12 = 20.
TEST(EventBytes, EachEventMustFitTheCommandDataLength)
{
    // 6H and CH count only as the whole cleaned text, so 16H and 0CH do not time-stamp. Byte
    // counts must be plain ASCII digits, which leaves out the full-width 2. Records above the
    // first serial form an event 'nan' whose own bytes are not added: with 5H its sum 0 exceeds 5
    // - 6 = -1 and is reported, with 6H it equals 0 and is not.
    expectCases({
        {"20H leaves 26 bytes: 24 pass", {command("20H")}, {events({{"1", "8"}, {"", "8"}, {"", "8"}})}, {}},
        {"26 bytes exactly pass", {command("20H")}, {events({{"1", "20"}, {"", "6"}})}, {}},
        {"28 bytes are too many", {command("20H")}, {events({{"1", "8"}, {"", "8"}, {"", "8"}, {"", "4"}})},
         {tooMany("1", "28", "26")}},
        {"a time-stamped command (6H) leaves 20", {command("20H", {"0H", "6H"})}, {events({{"1", "21"}})},
         {tooMany("1", "21", "20")}},
        {"CH time-stamps as well", {command("20H", {"CH"})}, {events({{"1", "21"}})}, {tooMany("1", "21", "20")}},
        {"16H and 0CH do not", {command("20H", {"16H", "0CH"})}, {events({{"1", "21"}})}, {}},
        {"值 texts are cleaned before the test, with lines",
         {command("20H", {"6 H", "C\rH"})},
         {events({{"1", "21"}})},
         {"27.1单注入代号'0423-A1-C1-01'的值'6 H'含有空格符", "27.1单注入代号'0423-A1-C1-01'的值'C\rH'含有换行符",
          tooMany("1", "21", "20")}},
        {"events are summed one by one", {command("10H")},
         {events({{"1", "5"}, {"", "5"}, {"2", "11"}, {"3", "10"}})}, {tooMany("2", "11", "10")}},
        {"records sharing a 序号 form one event wherever they stand", {command("10H")},
         {events({{"1", "6"}, {"2", "1"}, {"1", "5"}})}, {tooMany("1", "11", "10")}},
        {"byte counts other than digits are left out", {command("10H")},
         {events({{"1", "9"}, {"", "/"}, {"", "1.5"}, {"", ""}, {"", "-1"}, {"", "２"}})}, {}},
        {"byte counts are cleaned, with lines quoting them before", {command("10H")},
         {events({{"1", "1 0"}, {"", "1\r"}})},
         {"注入代号'0423-A1-C1-01'的序号为'1'事件的字节数'1 0'含有空格符",
          "注入代号'0423-A1-C1-01'的序号为'1'事件的字节数'1\r'含有换行符", tooMany("1", "11", "10")}},
        {"records above the first serial: event 'nan' with sum 0, reported when the length leaves less than 0",
         {command("5H")}, {events({{"", "3"}, {"1", "0"}})}, {tooMany("nan", "0", "-1"), tooMany("1", "0", "-1")}},
        {"and not reported otherwise", {command("6H")}, {events({{"", "30"}, {"1", "0"}})}, {}},
    });
}

// Codes are compared here as they stand in the cells, and the first 27.1 sheet wins. The check
// across 27.1 to 27.4 differs on both points: it cleans codes and keeps the last sheet.
TEST(EventBytes, CommandsAreMatchedByTheirRawInjectionCodes)
{
    // In the second case the first sheet leaves 26 bytes, so 26 pass; the second, 6H, would leave
    // 0. The length is judged anew for each 27.2 sheet, hence the same line twice in the third
    // case.
    expectCases({
        {"a code with a trailing space is another code", {command("6H")}, {events({{"1", "9"}}, kCode + " ")}, {}},
        {"the first 27.1 sheet with the code counts", {command("20H"), command("6H")}, {events({{"1", "26"}})}, {}},
        {"a code on two 27.2 sheets is compared twice", {command("20h")},
         {events({{"1", "1"}}), events({{"1", "1"}})},
         {lengthLine("20h", "最后一个字符不是'H'"), lengthLine("20h", "最后一个字符不是'H'")}},
        {"each 27.2 sheet against its own command",
         {command("10H"), command("20H", {"0H"}, "0423-A1-C1-02")},
         {events({{"1", "27"}}, "0423-A1-C1-02"), events({{"1", "11"}})},
         {tooMany("1", "27", "26", "0423-A1-C1-02"), tooMany("1", "11", "10")}},
    });
}

// A length that breaks a rule gives its line and no sum is compared, as the 99 bytes would
// otherwise be reported. In the last case the carriage return goes first, so the second line
// quotes '10 H'; 10H then leaves 10 bytes.
TEST(EventBytes, CommandDataLengthFormRules)
{
    expectCases({
        {"no final H", {command("2A")}, {events({{"1", "99"}})}, {lengthLine("2A", "最后一个字符不是'H'")}},
        {"lower case", {command("1aH")}, {events({{"1", "99"}})}, {lengthLine("1aH", "没有大写")}},
        {"not hexadecimal", {command("1GH")}, {events({{"1", "99"}})}, {lengthLine("1GH", "不是有效的十六进制数")}},
        {"full-width digits", {command("２０H")}, {events({{"1", "99"}})},
         {lengthLine("２０H", "不是有效的十六进制数")}},
        {"the bare H has no digits", {command("H")}, {events({{"1", "99"}})}, {lengthLine("H", "不是有效的十六进制数")}},
        {"carriage returns and spaces are reported and removed", {command("1\r0 H")}, {events({{"1", "11"}})},
         {lengthLine("1\r0 H", "含有换行符"), lengthLine("10 H", "含有空格符"), tooMany("1", "11", "10")}},
    });
}

TEST(EventBytes, LengthsAndSumsOfAnyLengthAreExact)
{
    // 300 digits F are 16^300 - 1, a number of 362 decimal digits, and 1000 nines plus 1 give
    // 10^1000. Neither fits a built-in integer type, and rounding would spoil the digits of the
    // expected line.
    const QString hugeLength = QString(300, QLatin1Char('F')) + QLatin1Char('H');
    const QString hugeBytes = QString(1000, QLatin1Char('9'));
    const QStringList lines = run({command(hugeLength)}, {events({{"1", hugeBytes}, {"", "1"}})});
    ASSERT_EQ(lines.size(), 1);
    // 16^300 - 1 - 6 is far below 10^1000.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("注入代号'0423-A1-C1-01'的序号为'1'事件字节数和'1") + QString(1000, '0')));
    // 10^100 is far less than 16^300, so a large sum is reported only when it really exceeds the
    // length.
    EXPECT_EQ(run({command(hugeLength)}, {events({{"1", "1" + QString(100, '0')}})}), QStringList{});
}

TEST(EventBytes, GuardsEndTheCheckAfterOneLine)
{
    // The 99 bytes of tooBig would exceed 20H, so a check that went on after its refusal would
    // show an extra line. The spaced value leaves a line of its own, which shows how far reading
    // had come.
    Sheet narrow = command("20H");
    narrow.width = 46;
    Sheet noCode = command("20H");
    noCode.code = "";
    const Sheet noLength = command("");
    Sheet narrowEvents = events({{"1", "99"}});
    narrowEvents.width = 50;
    Sheet noEventCode = events({{"1", "99"}});
    noEventCode.code = "";
    const Sheet spaced = command("20H", {"6 H"});
    const QString spacedLine = "27.1单注入代号'0423-A1-C1-01'的值'6 H'含有空格符";
    const Sheet tooBig = events({{"1", "99"}});

    expectCases({
        {"27.1 not form wide", {command("20H"), narrow}, {tooBig}, {"不是正确的IDS表格"}},
        {"27.1 code empty", {spaced, noCode}, {tooBig}, {spacedLine, "27.1单sheet:'接口数据单27.1 (2)'的注入代号'nan'为空"}},
        {"27.1 length empty", {noLength}, {tooBig}, {"27.1单sheet:'接口数据单27.1'的指令数据长度'nan'为空"}},
        {"27.2 not form wide, after the 27.1 lines", {spaced}, {tooBig, narrowEvents}, {spacedLine, "不是正确的IDS表格"}},
        {"27.2 code empty", {command("20H")}, {tooBig, noEventCode}, {"27.2单sheet:'接口数据单27.2 (2)'的注入代号'nan'为空"}},
    });

    // The form in the place of 27.1 is judged first, so a fault there hides the one for 27.2. The
    // ending must be .xls in lower case: .XLS and .xlsx are both refused.
    const struct {
        QString path27_1, path27_2;
        QStringList expected;
    } files[] = {
        {"/ids/a.XLS", "/ids/b.xls", {"请确认'/ids/a.XLS'是否为excel文件"}},
        {TABRIX_FIXTURE_DIR "/cmd27/form27_2.xls", "/ids/b.xls", {"请确认是否是27.1单，这里检查到是27.2单"}},
        {TABRIX_FIXTURE_DIR "/cmd27/form27_1.xls", "/ids/b.xlsx", {"请确认'/ids/b.xlsx'是否为excel文件"}},
        {TABRIX_FIXTURE_DIR "/cmd27/form27_1.xls", TABRIX_FIXTURE_DIR "/cmd27/form27_3.xls",
         {"请确认是否是27.2单，这里检查到是27.3单"}},
    };
    for (const auto &f : files) {
        RecordingSink sink;
        sim_check_27_12_byte::check(CheckContext(
            sink, Scope{}, test::forms({{"27.1", test::readIfFile(f.path27_1)}, {"27.2", test::readIfFile(f.path27_2)}})));
        EXPECT_EQ(sink.lines(), f.expected);
    }
}

TEST(EventBytes, DamagedInputEndsTheRunWithAFailure)
{
    const Sheet tooBig = events({{"1", "99"}});
    Sheet shortCommand = command("20H");
    shortCommand.height = 6;
    // An empty length cell gives a refusal line and an empty byte count is left out, but text that
    // becomes empty through cleaning ends the run, as missing columns do.
    const std::vector<std::pair<std::vector<Sheet>, std::vector<Sheet>>> cases = {
        {{Sheet().withTable({"序号", "参数名称"}, {row({"1", "a"})})}, {tooBig}}, // no 值 column
        {{command("20H")}, {Sheet().withTable({"序号", "事件名称"}, {row({"1", "a"})})}}, // no 字节数 column
        {{command("20H")}, {Sheet().withTable({"事件名称", "字节数"}, {row({"a", "1"})})}}, // no 序号 column
        {{command(" \r ")}, {tooBig}},          // length empty after cleaning
        {{command("20H")}, {events({{"1", "  "}})}}, // byte count empty after cleaning
        {{shortCommand}, {tooBig}},
        {{command("20H")}, {Sheet()}}, // nothing at or below grid row 9
    };
    for (const auto &[form27_1, form27_2] : cases)
        EXPECT_THROW(run(form27_1, form27_2), Failure);
}

TEST(EventBytes, LinesPointAtTheFormTheyName)
{
    RecordingSink sink;
    // Gives exactly two lines: 30 bytes exceed the 26 that 20H leaves, and the space in "1 0H" is
    // reported. Cleaned, it is 10H and leaves 10, so the single byte of the second event fits.
    sim_check_27_12_byte::check(CheckContext(
        sink, Scope{},
        test::forms({{"27.1", test27::workbook("27.1", {command("20H"), command("1 0H", {"0H"}, "0423-A1-C1-02")}, "/ids/27.1.xls")},
                     {"27.2", test27::workbook("27.2", {events({{"1", "30"}}), events({{"1", "1"}}, "0423-A1-C1-02")}, "/ids/27.2.xls")}})));
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].place.workbook, QStringLiteral("/ids/27.2.xls")); // the event
    EXPECT_EQ(placed[0].place.sheetIndex, 0);
    // A12 is the serial cell of the first record of the event, so the line leads to where the
    // event begins.
    EXPECT_EQ(placed[0].place.cellName(), QStringLiteral("A12"));
    EXPECT_EQ(placed[1].place.workbook, QStringLiteral("/ids/27.1.xls")); // the command data length
    EXPECT_EQ(placed[1].place.sheetIndex, 1);
    EXPECT_EQ(placed[1].place.cellName(), QStringLiteral("AQ8"));
}
