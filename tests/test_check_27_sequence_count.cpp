/*
 * Feeds form 27 workbooks to check_27_sequence_count::check and compares the lines it writes with
 * exact expected lists. Each sheet starts from header(), which sets the three fields under test,
 * and run() passes the sheets to the check with a sink of their own. The lists are compared whole,
 * so an extra, absent or reordered line fails a case just as a wrong text does. This is how the
 * cases pin down which rule is judged first and which finding ends a sheet. Fields that leave no
 * number to read are expected to throw Failure instead of writing a line.
 */
#include "checks/commands/check_27_sequence_count.h"

#include "errors.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::Sheet;

namespace {

// Whatever is not set here keeps the defaults of Sheet, including the code '0423-A1-C1-01' that
// line() expects to see quoted.
Sheet header(const QString &dataType, const QString &count, const QString &aux)
{
    Sheet s;
    s.dataType = dataType;
    s.sequenceCount = count;
    s.auxiliaryCount = aux;
    return s;
}

// The sink is new for each call, so no lines carry over between cases. A Failure from the check
// passes through to the caller, which the EXPECT_THROW tests rely on.
QStringList run(const std::vector<Sheet> &sheets, const QString &form = "27.1")
{
    RecordingSink sink;
    check_27_sequence_count::check(CheckContext(sink, Scope{}, test27::workbook(form, sheets)));
    return sink.lines();
}

// Fits only sheets that keep the default code; a test that changes the code has to spell its line
// out in full.
QString line(const QString &rest)
{
    return QStringLiteral("注入代号'0423-A1-C1-01'的") + rest;
}

// An empty expected list is a real demand: the sheet must write nothing.
struct Case {
    const char *what;
    QString form;
    Sheet sheet;
    QStringList expected;
};

// Runs each case as a workbook of one sheet. The form is part of the failure message because the
// same case text is used with several forms.
void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(run({c.sheet}, c.form), c.expected) << c.what << " (" << c.form.toStdString() << ")";
}

} // namespace

// The final H is tested before the characters, so 'C1h' gets the ending line and none about 'h'.
// Only the first bad character is named: 'cXH' reports 'c' and not 'X'.
TEST(SequenceCountRules, DataTypeIdentifier)
{
    expectCases({
        {"well formed", "27.1", header("01H", "0H~FFH", "0H"), {}},
        {"no final H", "27.1", header("C1", "0H~FFH", "0H"), {line("数据类型标识符'C1'不是以'H'结尾")}},
        {"lower-case h", "27.1", header("C1h", "0H~FFH", "0H"), {line("数据类型标识符'C1h'不是以'H'结尾")}},
        {"first character outside 0-F", "27.1", header("cXH", "0H~FFH", "0H"),
         {line("数据类型标识符'cXH'包含有字符'c'取值超过0~F")}},
        {"full-width digit", "27.1", header("Ｃ1H", "0H~FFH", "0H"), {line("数据类型标识符'Ｃ1H'包含有字符'Ｃ'取值超过0~F")}},
        {"a broken identifier stops the sheet", "27.1", header("C1", "x", "y"), {line("数据类型标识符'C1'不是以'H'结尾")}},
        {"C2H ends the sheet: no count is judged", "27.1", header("C2H", "x", "y"), {}},
        {"the bare H is well formed", "27.1", header("H", "0H~FFH", "0H"), {}},
    });
}

TEST(SequenceCountRules, InstructionSequenceCountIsARangeInEveryForm)
{
    for (const QString form : {"27.1", "27.2", "27.3", "27.4"}) {
        // The auxiliary count must be well formed for its form, a range in 27.3 and a single count
        // elsewhere. A range whose end is too small does not stop the sheet, so a bad auxiliary
        // count would add a second line to those cases.
        const QString aux = form == "27.3" ? "0H~FH" : "0H";
        // The end must be greater than the start; equal ends get the same line as a smaller end.
        // Values are compared as hexadecimal numbers: 0010H is 16 and FH is 15, so '0010H~FH' is
        // refused although '0' sorts before 'F' as text.
        expectCases({
            {"well formed", form, header("01H", "0H~FFH", aux), {}},
            {"no tilde", form, header("01H", "FFH", aux), {line("指令序列计数'FFH'不是'XH~YH'格式")}},
            {"start without H", form, header("01H", "0h~FFH", aux),
             {line("指令序列计数'0h~FFH'的起始计数'0h'不是以'H'结尾")}},
            {"start character", form, header("01H", "0aH~FFH", aux),
             {line("指令序列计数'0aH~FFH'的起始计数'0aH'包含有字符'a'取值超过0~F")}},
            {"end without H", form, header("01H", "0H~FF", aux),
             {line("指令序列计数'0H~FF'的结束计数'FF'不是以'H'结尾")}},
            {"end character", form, header("01H", "0H~0xFFH", aux),
             {line("指令序列计数'0H~0xFFH'的结束计数'0xFFH'包含有字符'x'取值超过0~F")}},
            {"equal end and start", form, header("01H", "10H~10H", aux),
             {line("指令序列计数'10H~10H'的结束计数'10H'小于起始计数'10H'")}},
            {"hexadecimal, not text, order", form, header("01H", "9H~AH", aux), {}},
            {"leading zeros", form, header("01H", "0010H~FH", aux),
             {line("指令序列计数'0010H~FH'的结束计数'FH'小于起始计数'0010H'")}},
        });
    }
}

TEST(SequenceCountRules, CountsOfAnyLengthCompareExactly)
{
    // Both numbers have 1001 digits and differ only in the last one, so a comparison through a
    // fixed-width integer or a double could not tell them apart.
    const QString big = QStringLiteral("1") + QString(1000, QLatin1Char('0'));
    const QString bigger = QStringLiteral("1") + QString(999, QLatin1Char('0')) + QStringLiteral("1");
    expectCases({
        {"1000 digits, end one above", "27.1", header("01H", big + "H~" + bigger + "H", "0H"), {}},
        {"1000 digits, end one below", "27.1", header("01H", bigger + "H~" + big + "H", "0H"),
         {line("指令序列计数'" + bigger + "H~" + big + "H'的结束计数'" + big + "H'小于起始计数'" + bigger + "H'")}},
    });
}

TEST(SequenceCountRules, AuxiliarySequenceCountIsOneCountOrInForm27_3ARange)
{
    // Without its final H, '0H~5H' is read as the characters 0, H, ~ and 5, so H is reported
    // before the tilde is reached. A range in the wrong order lets the auxiliary count be judged
    // too, while a count that is no range at all ends the sheet.
    expectCases({
        {"single count", "27.1", header("01H", "0H~FFH", "0H"), {}},
        {"single count", "27.4", header("01H", "0H~FFH", "3FH"), {}},
        {"a range where one count belongs: H is the first bad character", "27.1", header("01H", "0H~FFH", "0H~5H"),
         {line("辅助序列计数'0H~5H'包含有字符'H'取值超过0~F")}},
        {"no final H", "27.2", header("01H", "0H~FFH", "F"), {line("辅助序列计数'F'不是以'H'结尾")}},
        {"a single count in form 27.3", "27.3", header("01H", "0H~FFH", "0H"),
         {line("辅助序列计数'0H'不是'XH~YH'格式")}},
        {"a range in form 27.3", "27.3", header("01H", "0H~FFH", "0H~FH"), {}},
        {"start without H in form 27.3", "27.3", header("01H", "0H~FFH", "0~FH"),
         {line("辅助序列计数'0~FH'的起始计数'0'不是以'H'结尾")}},
        {"end character in form 27.3", "27.3", header("01H", "0H~FFH", "0H~FGH"),
         {line("辅助序列计数'0H~FGH'的结束计数'FGH'包含有字符'G'取值超过0~F")}},
        {"end below start in form 27.3", "27.3", header("01H", "0H~FFH", "FH~0H"),
         {line("辅助序列计数'FH~0H'的结束计数'0H'小于起始计数'FH'")}},
        {"both ranges too small: the instruction count's line does not stop the sheet", "27.3",
         header("01H", "FH~FH", "FH~FH"),
         {line("指令序列计数'FH~FH'的结束计数'FH'小于起始计数'FH'"),
          line("辅助序列计数'FH~FH'的结束计数'FH'小于起始计数'FH'")}},
        {"a broken instruction count stops before the auxiliary count", "27.1", header("01H", "FFH", "x"),
         {line("指令序列计数'FFH'不是'XH~YH'格式")}},
    });
}

TEST(SequenceCountRules, EmptyFieldsAndCleaningComeBeforeTheFormatRules)
{
    // Fields are handled in turn, and line breaks go before spaces: 'C1\r H' is quoted first as
    // 'C1 H', then as 'C1H'. The format rules see the cleaned text, so these fields bring no
    // further lines.
    expectCases({
        {"C2H with an empty auxiliary count: emptiness is tested first", "27.1", header("C2H", "0H~FFH", ""),
         {line("辅助序列计数为空")}},
        {"every empty field is reported, then the sheet is done", "27.1", header("", "", ""),
         {line("数据类型标识符为空"), line("指令序列计数为空"), line("辅助序列计数为空")}},
        {"removals quote the field after each removal", "27.1", header("C1\r H", "0H ~ FFH", "0\rH"),
         {line("数据类型标识符'C1 H'包含有换行符"), line("数据类型标识符'C1H'包含有空格"),
          line("指令序列计数'0H~FFH'包含有空格"), line("辅助序列计数'0H'包含有换行符")}},
        {"an empty field after a cleaned one", "27.1", header("C1H ", "", "0H"),
         {line("数据类型标识符'C1H'包含有空格"), line("指令序列计数为空")}},
    });
}

TEST(SequenceCountRules, RangesThatCannotBeSplitOrReadEndTheRun)
{
    // These give three parts, an empty side, or a side with no digits before its H. The bare H is
    // accepted as a data type identifier, but here a number has to be read from it.
    for (const QString count : {"0H~1H~2H", "~5H", "5H~", "H~5H", "0H~H"})
        EXPECT_THROW(run({header("01H", count, "0H")}), Failure) << count.toStdString();
    // A field of blanks only is not the empty field that gets a 为空 line; cleaning leaves nothing
    // of it, and the run ends.
    EXPECT_THROW(run({header("  ", "0H~FFH", "0H")}), Failure);
    EXPECT_THROW(run({header("01H", "0H~FFH", " \r ")}), Failure);
    EXPECT_THROW(run({header("01H", "0H~FFH", "H~~")}, "27.3"), Failure);
}

TEST(SequenceCountWorkbook, SheetsGuardsAndPlaces)
{
    Sheet second = header("C1", "0H~FFH", "0H");
    second.code = "0423-A1-C1-02\r";
    // The first sheet is in order, so both lines belong to the second. The code is quoted without
    // its line break, in the removal line and in the finding after it.
    EXPECT_EQ(run({header("01H", "0H~FFH", "0H"), second}),
              (QStringList{"注入代号'0423-A1-C1-02'中包含有换行符",
                           "注入代号'0423-A1-C1-02'的数据类型标识符'C1'不是以'H'结尾"}));

    const Sheet bad = header("C1", "0H~FFH", "0H");
    const QString badLine = line("数据类型标识符'C1'不是以'H'结尾");
    Sheet narrow = bad;
    narrow.width = 20;
    Sheet noCode = bad;
    noCode.code = "";
    // The third sheet is as bad as the first, yet its line is absent: a sheet that fails a guard
    // ends the whole workbook, while the lines already written stay.
    EXPECT_EQ(run({bad, narrow, bad}), (QStringList{badLine, "不是正确的IDS表格"}));
    EXPECT_EQ(run({bad, noCode, bad}), (QStringList{badLine, "sheet:'接口数据单27.1 (2)'的注入代号'nan'为空"}));
    Sheet shortGrid = bad;
    shortGrid.height = 7; // no grid row 7: the data type identifier cannot be read
    EXPECT_THROW(run({shortGrid}), Failure);

    RecordingSink sink;
    // The missing tilde stops the sheet before the auxiliary count, which is no range either, so
    // exactly one line is placed, at the instruction count's cell.
    check_27_sequence_count::check(CheckContext(sink, Scope{}, test27::workbook("27.3", {header("01H", "FFH", "0H")})));
    ASSERT_EQ(sink.placedLines().size(), 1u);
    EXPECT_EQ(sink.placedLines()[0].place.cellName(), QStringLiteral("AE8"));
}
