/*
 * Runs the description check on command sheets built in memory and compares the reported lines
 * with the expected ones, text and order alike. Helpers make the sheets and the expected lines, so
 * a rule case is only data: a sheet, a maximum and its lines. The tests go from the rules within a
 * table to whole workbooks, then to the ways the maximum reaches the check: the dispatcher and the
 * command line, both on a fixture file.
 */
#include "checks/commands/check_27_2_caption.h"

#include "errors.h"
#include "run.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::row;
using tabrix::test27::Sheet;

namespace {

// The order must match the cells that captions() writes; 说明 is the fifth column, hence column E in
// the place test.
const QStringList kLabels = {"序号", "事件名称", "功能标识/参数名", "字节数", "说明"};

// Records of (event name, parameter name, description); "" leaves a cell
// empty as a merged cell does.
Sheet captions(const std::vector<std::array<QString, 3>> &records)
{
    std::vector<std::vector<CellValue>> rows;
    for (const auto &[event, param, caption] : records)
        rows.push_back(row({"1", event, param, "1", caption}));
    return Sheet().withTable(kLabels, rows);
}

// A Failure thrown by the check passes straight through, which the damaged-sheet test relies on.
QStringList run(const std::vector<Sheet> &sheets, int maxLength = 1000, const QString &form = "27.2")
{
    RecordingSink sink;
    check_27_2_caption::check(CheckContext(sink, test::withMaxCaptionLength(maxLength), test27::workbook(form, sheets)));
    return sink.lines();
}

// Holds the injection code as it reads after cleaning, so it also fits a sheet whose code has a
// stray space or carriage return.
QString emptyLine(const QString &event, const QString &param)
{
    return QStringLiteral("注入代号'0423-A1-C1-01'的事件'%1'的参数'%2'的说明为空但不是'/'").arg(event, param);
}

QString longLine(const QString &event, const QString &param, int max)
{
    return QStringLiteral("注入代号'0423-A1-C1-01'的事件'%1'的参数'%2'的说明字节数超过'%3'").arg(event, param).arg(max);
}

struct Case {
    const char *what;
    Sheet sheet;
    int max;
    QStringList expected;
};

} // namespace

// A description is too long once its length reaches the maximum, counted in characters: 999
// Chinese characters pass at 1000, though they take 2997 bytes in UTF-8. Empty cells are filled
// from above first, so one merged text can give a line on each of its rows. With nothing above,
// the cell reads as 'nan', three characters, hence two lines at a maximum of 3.
TEST(CaptionRules, EmptyAndTooLongDescriptions)
{
    const QString thousand(1000, QChar(0x8BF4)); // 1000 Chinese characters
    // At a maximum of 4 this tells the two counts apart: 3 characters pass, 6 units would be
    // reported.
    const QString nonBmp = QString::fromUcs4(U"\U00020000\U00020001\U00020002"); // 3 characters, 6 UTF-16 units
    const std::vector<Case> cases = {
        {"short descriptions pass", captions({{"开机", "功能标识", "/"}, {"", "对象", "0FH：全部"}}), 1000, {}},
        {"a length equal to the maximum is reported", captions({{"开机", "功能标识", thousand}}), 1000,
         {longLine("开机", "功能标识", 1000)}},
        {"one less is not", captions({{"开机", "功能标识", thousand.left(999)}}), 1000, {}},
        {"a description merged over three rows is reported on each",
         captions({{"开机", "功能标识", "abcd"}, {"", "对象", ""}, {"", "校验", ""}}), 4,
         {longLine("开机", "功能标识", 4), longLine("开机", "对象", 4), longLine("开机", "校验", 4)}},
        {"an empty description takes the one above, across events",
         captions({{"开机", "功能标识", "/"}, {"关机", "功能标识", ""}}), 1000, {}},
        {"only descriptions above the first one are empty",
         captions({{"开机", "功能标识", ""}, {"", "对象", ""}, {"", "校验", "/"}}), 1000,
         {emptyLine("开机", "功能标识"), emptyLine("开机", "对象")}},
        {"with a maximum of 3 an empty description is also too long ('nan')",
         captions({{"开机", "功能标识", ""}, {"", "对象", "ab"}}), 3,
         {emptyLine("开机", "功能标识"), longLine("开机", "功能标识", 3)}},
        {"'/' is one character", captions({{"开机", "功能标识", "/"}}), 1, {longLine("开机", "功能标识", 1)}},
        {"carriage returns and spaces count", captions({{"开机", "功能标识", "a \rb"}}), 4,
         {longLine("开机", "功能标识", 4)}},
        {"a character beyond the BMP counts once", captions({{"开机", "功能标识", nonBmp}}), 4, {}},
        {"a negative maximum reports every description", captions({{"开机", "功能标识", "/"}}), -5,
         {longLine("开机", "功能标识", -5)}},
        {"event and parameter names fill downwards over the whole table",
         captions({{"开机", "功能标识", ""}, {"", "", ""}}), 1000,
         {emptyLine("开机", "功能标识"), emptyLine("开机", "功能标识")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run({c.sheet}, c.max), c.expected) << c.what;
}

// Each removal line quotes the code as it stands after that step: the first still ends in a space,
// the second does not.
TEST(CaptionRules, TheInjectionCodeIsCleanedAndTheRemovalsReported)
{
    Sheet sheet = captions({{"开机", "功能标识", ""}});
    sheet.code = "0423-A1-\rC1-01 ";
    const QStringList expected = {"注入代号'0423-A1-C1-01 '中包含有换行符", "注入代号'0423-A1-C1-01'中包含有空格",
                                  emptyLine("开机", "功能标识")};
    EXPECT_EQ(run({sheet}), expected);
}

// A sheet without records is passed over, while a wrong width or an empty code ends the run, so
// the bad sheet after it gives no line.
TEST(CaptionWorkbook, GuardsAndSheetsWithoutRecords)
{
    const Sheet bad = captions({{"开机", "功能标识", ""}});
    Sheet narrow = bad;
    narrow.width = 48;
    Sheet noCode = bad;
    noCode.code = "";
    const Sheet noRecords = captions({});
    const QString badLine = emptyLine("开机", "功能标识");

    EXPECT_EQ(run({noRecords, bad}), QStringList{badLine});
    EXPECT_EQ(run({bad, narrow, bad}), (QStringList{badLine, "不是正确的IDS表格"}));
    EXPECT_EQ(run({noCode, bad}), QStringList{"sheet:'接口数据单27.2'的注入代号'nan'为空"});
}

TEST(CaptionWorkbook, DamagedSheetsEndTheRunWithAFailure)
{
    const Sheet noCaptionColumn = Sheet().withTable({"序号", "事件名称", "功能标识/参数名"}, {row({"1", "a", "b"})});
    Sheet shortGrid = captions({{"开机", "功能标识", ""}});
    shortGrid.height = 6;
    for (const Sheet &s : {noCaptionColumn, shortGrid, Sheet()})
        EXPECT_THROW(run({s}), Failure);
}

TEST(CaptionWorkbook, LinesPointAtTheDescriptionCell)
{
    RecordingSink sink;
    check_27_2_caption::check(CheckContext(sink, Scope{}, test27::workbook("27.2", {captions({{"开机", "功能标识", ""}})})));
    const auto placed = sink.placedLines();
    // Stops the test on a wrong count, before placed[0] is read.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].place.cellName(), QStringLiteral("E12"));
}

// The fixture's form-27.2 workbook: descriptions "开机功能标识" and "0FH：全部"
// (6 characters each) and "/" on the first sheet, "/" on the second.
namespace {

const QString kFixture = test::fixturePath(QStringLiteral("cmd27/form27_2.xls"));

// Both kinds of line the check words contain this text, so an empty result also rules out an
// empty-description line.
QStringList captionLines(const QStringList &lines)
{
    return lines.filter(QStringLiteral("的说明"));
}

QString fixtureLine(const QString &param, int max)
{
    return QStringLiteral("注入代号'0423-A1-C1-01'的事件'开机'的参数'%1'的说明字节数超过'%2'").arg(param).arg(max);
}

} // namespace

// Six characters pass at 7 and are reported at 6; with the switch off, the same 6 gives nothing.
TEST(CaptionRouting, TheWorkbookDispatcherPassesTheMaximumAndTheSwitch)
{
    const struct {
        bool on;
        int max;
        QStringList expected;
    } cases[] = {
        {true, 1000, {}},
        {true, 7, {}},
        {true, 6, {fixtureLine("功能标识", 6), fixtureLine("开机对象", 6)}},
        {false, 6, {}},
    };
    for (const auto &c : cases) {
        Scope scope;
        scope.caption = c.on;
        scope.max_cap_len = c.max;
        RecordingSink sink;
        just_do_it(sink, kFixture, scope);
        EXPECT_EQ(captionLines(sink.lines()), c.expected) << c.on << " " << c.max;
    }
}

TEST(CaptionRouting, TheCommandLineMaximumReachesTheCheck)
{
    QProcess p;
    p.start(QStringLiteral(TABRIX_BIN_DIR "/tabrix-check"), {"--raw", "--max-cap-len", "6", kFixture});
    // False also when the program cannot start or runs longer than 60 seconds; its output is then
    // not compared.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    EXPECT_EQ(captionLines(lines), (QStringList{fixtureLine("功能标识", 6), fixtureLine("开机对象", 6)}));
}
