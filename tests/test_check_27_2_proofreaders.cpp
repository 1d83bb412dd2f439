/*
 * Calls the fixed-value and the range proofreader directly, each with one EventParameter and no
 * workbook. Both stop at the first broken rule, so a case expects one line or none, and the cases
 * follow the order of the rules. Input that leaves a needed number unreadable throws Failure and
 * gives no line. The last test passes cell references as well and looks at the places where the
 * findings land.
 */
#include "checks/commands/event_proofreaders_272.h"

#include "errors.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;

namespace {

// A fixed value has no limits, so '/' in both is what passes. Cases override a limit just to break
// rule 6 or 7.
EventParameter fixedValue(const QString &bytes, const QString &value, const QString &lower = "/",
                          const QString &upper = "/")
{
    return {"开机", "功能标识", bytes, "值", value, lower, upper};
}

// The value comes last here although it is the fifth field, since a range normally has '/' there.
// Swapping the two by mistake would still compile, all being QString.
EventParameter range(const QString &bytes, const QString &lower, const QString &upper, const QString &value = "/")
{
    return {"开机", "模式", bytes, "范围", value, lower, upper};
}

// Cells are left out, so these cases compare text alone.
QStringList proofreadValue(const EventParameter &p)
{
    RecordingSink sink;
    bytevalue_proofreader_272(sink, p);
    return sink.lines();
}

QStringList proofreadRange(const EventParameter &p)
{
    RecordingSink sink;
    byterange_proof_reader_272(sink, p);
    return sink.lines();
}

struct Case {
    const char *what;
    EventParameter parameter;
    QString expected; // "" when the parameter passes
};

// Keeps a passing case apart from a blank line: an empty expectation becomes an empty list, not a
// list holding one empty string.
QStringList expectedLines(const QString &line)
{
    return line.isEmpty() ? QStringList{} : QStringList{line};
}

// Stands for 500 bytes, far more than a built-in integer holds, so the digits can be neither
// counted nor compared by way of one.
const QString kThousandDigits = QString(1000, QLatin1Char('F'));

} // namespace

// Rule 5 wants exactly two digits per byte: '01FFH' has four for 2 bytes and passes, '1FFH' has
// three and fails. A lone 'H' has none, which fits a count of 0. A count of -1 is a readable
// integer, so it is reported as a mismatch and does not end the run.
TEST(FixedValueProofreader, FirstBrokenRuleIsReported)
{
    // A '<' in a quoted limit is expected as '&lt;', so expectations must hold the escaped text
    // while the input holds the plain one.
    const Case cases[] = {
        {"two bytes, four digits", fixedValue("2", "01FFH"), ""},
        {"leading zeros in the byte count", fixedValue("02", "01FFH"), ""},
        {"five hundred bytes, a thousand digits", fixedValue("500", kThousandDigits + "H"), ""},
        {"rule 1: slash", fixedValue("1", "/"), "事件'开机'的参数'功能标识'的值类型'值'，但值'/'却为空"},
        {"rule 1: empty cell", fixedValue("1", "nan"), "事件'开机'的参数'功能标识'的值类型'值'，但值'nan'却为空"},
        {"rule 2: no final H", fixedValue("2", "01FF"), "事件'开机'的参数'功能标识'的值'01FF'不以'H'结尾"},
        {"rule 2: lower-case h", fixedValue("1", "01h"), "事件'开机'的参数'功能标识'的值'01h'不以'H'结尾"},
        {"rule 3 before rule 4", fixedValue("2", "01ffH"), "事件'开机'的参数'功能标识'的值'01ffH'未大写"},
        {"rule 3: full-width lower case", fixedValue("1", QStringLiteral("0ａH")),
         QStringLiteral("事件'开机'的参数'功能标识'的值'0ａH'未大写")},
        {"rule 4: first character outside 0-F", fixedValue("2", "0GXZH"),
         "事件'开机'的参数'功能标识'的值'0GXZH'的字符'G'取值超过0~F"},
        {"rule 4: a lone H has no digits to fail", fixedValue("0", "H"), ""},
        {"rule 5: too few digits", fixedValue("2", "1FFH"), "事件'开机'的参数'功能标识'的值'1FFH'与字节数'2'不匹配"},
        {"rule 5: negative byte count", fixedValue("-1", "01H"),
         "事件'开机'的参数'功能标识'的值'01H'与字节数'-1'不匹配"},
        {"rule 5: a thousand digits for one byte", fixedValue("1", kThousandDigits + "H"),
         QStringLiteral("事件'开机'的参数'功能标识'的值'%1H'与字节数'1'不匹配").arg(kThousandDigits)},
        {"rule 6: empty lower limit", fixedValue("1", "01H", "nan"),
         "事件'开机'的参数'功能标识'的值类型为'值'，但下限'nan'却不是'/'"},
        {"rule 7: upper limit shown escaped", fixedValue("1", "01H", "/", "<=FFH"),
         "事件'开机'的参数'功能标识'的值类型为'值'，但上限'&lt;=FFH'却不是'/'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proofreadValue(c.parameter), expectedLines(c.expected)) << c.what;
}

// '1.0' is refused although it equals a whole number; the count must be written as an integer.
TEST(FixedValueProofreader, ByteCountsThatAreNotIntegersEndTheRun)
{
    for (const QString &bytes : {QStringLiteral("nan"), QStringLiteral("2字节"), QStringLiteral("1.0"),
                                 QStringLiteral("")})
        EXPECT_THROW(proofreadValue(fixedValue(bytes, "01H")), Failure) << bytes.toStdString();
    // Only needed at rule 5: an earlier finding ends the proofreading first.
    EXPECT_EQ(proofreadValue(fixedValue("nan", "01h")).size(), 1);
}

// An empty cell arrives as 'nan' and is reported under rule 1. A text that cleaning emptied
// matches no such rule and throws.
TEST(FixedValueProofreader, ValueThatCleaningLeftEmptyEndsTheRun)
{
    EXPECT_THROW(proofreadValue(fixedValue("1", "")), Failure);
}

// Digits may be fewer than the byte count allows but not more: '0H' passes for 2 bytes, '000H'
// fails for 1. Bounds are compared by their digits and the sign plays no part, so '>0AH' with
// '<0AH' passes. A limit with a single sign is quoted with a space after it, which puts its digits
// where they stand after '>='.
TEST(RangeProofreader, FirstBrokenRuleIsReported)
{
    // Lines of rule 1 name the event but not the parameter, so they cannot use this prefix.
    const QString p = QStringLiteral("事件'开机'的参数'模式'");
    // The two long bounds of rule 15 differ in their last digit alone, F against E. A comparison
    // that rounded or cut them off would take them for equal and report nothing.
    const Case cases[] = {
        {"one byte, full range", range("1", ">=00H", "<=FFH"), ""},
        {"equal bounds pass", range("1", ">0AH", "<0AH"), ""},
        {"fewer digits than bytes allow", range("2", ">=0H", "<=FFH"), ""},
        {"rule 1: negative byte count", range("-1", ">=00H", "<=FFH"), "事件'开机'的字节数包含有特殊字符'-'"},
        {"rule 1: empty byte count", range("nan", ">=00H", "<=FFH"), "事件'开机'的字节数包含有特殊字符'n'"},
        {"rule 1: full-width digit", range(QStringLiteral("1２"), ">=00H", "<=FFH"),
         QStringLiteral("事件'开机'的字节数包含有特殊字符'２'")},
        {"rule 2: empty value", range("1", ">=00H", "<=FFH", "nan"), p + "的值类型'范围'，但值'nan'却非空"},
        {"rule 3: no lower limit", range("1", "/", "<=FFH"), p + "的值类型'范围'，但下限却为'/'"},
        {"rule 4: empty upper limit", range("1", ">=00H", "nan"), p + "的值类型'范围'，但上限却为'nan'"},
        {"rule 5", range("1", ">=00", "<=FF"), p + "的下限不以'H'结尾"},
        {"rule 6", range("1", ">=00H", "<=FF"), p + "的上限不以'H'结尾"},
        {"rule 7: fixed words escaped, limit too", range("1", "=>00H", "<=FFH"),
         p + "的下限'=&gt;00H'不以'大于号&gt;'开始"},
        {"rule 8", range("1", ">=00H", ">FFH"), p + "的上限'&gt;FFH'不以'小于号&lt;'开始"},
        {"rule 9: quoted with the inserted space", range("1", ">0aH", "<=FFH"), p + "的下限'&gt; 0aH'未大写"},
        {"rule 10", range("1", ">=00H", "<ffH"), p + "的上限'&lt; ffH'未大写"},
        {"rule 11: first character outside 0-F", range("1", ">=0GH", "<=FFH"),
         p + "的下限'&gt;=0GH'的字符'G'取值超过0~F"},
        {"rule 11: a sign among the digits", range("1", ">=>0H", "<=FFH"),
         p + "的下限'&gt;=&gt;0H'的字符'&gt;'取值超过0~F"},
        {"rule 12", range("1", ">=00H", "<=F-H"), p + "的上限'&lt;=F-H'的字符'-'取值超过0~F"},
        {"rule 13: three digits for one byte", range("1", ">000H", "<=FFH"), p + "的下限'&gt; 000H'超过字节数'1'"},
        {"rule 14", range("01", ">=00H", "<=0FFFH"), p + "的上限'&lt;=0FFFH'超过字节数'01'"},
        {"rule 15", range("2", ">=0100H", "<=00FFH"), p + "的下限'&gt;=0100H'大于上限'&lt;=00FFH'"},
        {"rule 15: a thousand digits compared exactly", range("500", ">=" + kThousandDigits + "H",
                                                                  "<=" + kThousandDigits.left(999) + "EH"),
         p + QStringLiteral("的下限'&gt;=%1H'大于上限'&lt;=%2EH'").arg(kThousandDigits, kThousandDigits.left(999))},
        {"rule 15: a thousand digits, equal", range("500", ">=" + kThousandDigits + "H", "<=" + kThousandDigits + "H"),
         ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(proofreadRange(c.parameter), expectedLines(c.expected)) << c.what;
}

// An empty byte count has no character for rule 1 to quote, yet gives no number. Likewise '>H' has
// its sign and its H but nothing to compare. The 'nan' of an empty cell is reported in these
// places instead.
TEST(RangeProofreader, InputsThatEndTheRun)
{
    const struct {
        const char *what;
        EventParameter parameter;
    } cases[] = {
        {"byte count left empty by cleaning", range("", ">=00H", "<=FFH")},
        {"lower limit without digits", range("1", ">H", "<=FFH")},
        {"upper limit without digits", range("1", ">=00H", "<=H")},
        {"lower limit left empty by cleaning", range("1", "", "<=FFH")},
        {"upper limit left empty by cleaning", range("1", ">=00H", "")},
    };
    for (const auto &c : cases)
        EXPECT_THROW(proofreadRange(c.parameter), Failure) << c.what;
}

TEST(EventProofreaders, FindingsPointAtTheirCells)
{
    RecordingSink sink;
    // The cells belong to byte count, value, lower and upper limit, in that order. The last lies
    // one row further down, so a place derived from a neighbouring cell would show. Names count
    // rows from two above the grid row: (11, 7) is H13.
    const EventParameterCells cells{CellRef::gridCell(10, 3), CellRef::gridCell(10, 5), CellRef::gridCell(10, 6),
                                    CellRef::gridCell(11, 7)};
    // The three calls share one sink, so the places come in call order. Three digits for one byte
    // point at the upper limit, '1H' at the value although the byte count is part of the mismatch,
    // and 'x' at the byte count.
    byterange_proof_reader_272(sink, range("1", ">=00H", "<=FFFH"), cells);
    bytevalue_proofreader_272(sink, fixedValue("1", "1H"), cells);
    byterange_proof_reader_272(sink, range("x", ">=00H", "<=FFH"), cells);
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].place.cellName(), "H13");
    EXPECT_EQ(placed[1].place.cellName(), "F12");
    EXPECT_EQ(placed[2].place.cellName(), "D12");
}
