// Value helpers: 路号 splitting, parameter-code pieces, numeric reading and
// the writing of lists and sets inside report lines.
#include "errors.h"
#include "format.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tabrix;

namespace {

// Gives UTF-8 text that compares with the tables' C strings by content and prints readably when a
// check fails.
std::string show(const QString &s)
{
    return s.toStdString();
}

} // namespace

// The text is split at its first hyphen, so "1-2-3" gives "1" and "2-3"; without a hyphen both
// pieces are the whole text. The count is end - start + 1 when both pieces are digits: "12-15"
// gives 4, and "15-12" gives -2, as reversed ends are not refused. Other texts in the table count
// 0.
TEST(LuhaoFormat, SplitsStartEndAndCountsBytes)
{
    struct Case {
        const char *text;
        const char *start;
        const char *end;
        long count;
    };
    const Case cases[] = {
        {"12-15", "12", "15", 4},
        {"7-7", "7", "7", 1},
        {"10-10", "10", "10", 1},
        {"15-12", "15", "12", -2},
        {"012-015", "012", "015", 4},
        {"7", "7", "7", 0},
        {"10", "10", "10", 0},
        {"nan", "nan", "nan", 0},
        {"", "", "", 0},
        {"1-2-3", "1", "2-3", 0},
        {"--", "", "-", 0},
        {"A-3", "A", "3", 0},
        {"10-A", "10", "A", 0},
        {"A-", "A", "", 0},      // a non-digit piece wins over the empty one
        {" 1-2", " 1", "2", 0},  // blanks are not digits
        {"１-2", "１", "2", 0},  // nor are full-width digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const LuhaoParts p = luhao_format(QString::fromUtf8(c.text));
        EXPECT_EQ(show(p.start), c.start);
        EXPECT_EQ(show(p.end), c.end);
        EXPECT_EQ(p.byteCount, c.count);
        EXPECT_EQ(luhao_byte_count(QString::fromUtf8(c.text)), c.count);
    }
}

TEST(LuhaoFormat, CountIsExactForHugePositions)
{
    // The end lies far beyond 64 bits, so the count has to be held as a big integer; a double
    // would not be exact either.
    const LuhaoParts p = luhao_format("1-100000000000000000000000000000");
    EXPECT_EQ(p.byteCount, mpz_class("100000000000000000000000000000"));
}

// An empty piece fails only if no other piece holds a non-digit: "5-" and "-" throw, while "A-"
// and "--" above count 0. The empty text has no hyphen and does not fail.
TEST(LuhaoFormat, EmptyPieceBetweenDigitsFails)
{
    for (const char *text : {"5-", "-5", "-"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(luhao_format(text), Failure);
        EXPECT_THROW(luhao_byte_count(text), Failure);
    }
}

// The number of pieces is the number of slashes plus one, so the empty text is one empty piece and
// "TM/" is two, the last of them empty.
TEST(ParaTruncate, CountsPiecesAndKeepsLast)
{
    struct Case {
        const char *text;
        int pieces;
        const char *last;
    };
    const Case cases[] = {
        {"TM/A/12", 3, "12"}, {"TM12", 1, "TM12"}, {"", 1, ""}, {"TM/", 2, ""}, {"/", 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = c.text;
        const ParaParts p = para_truncate(text);
        EXPECT_EQ(p.pieces, c.pieces);
        EXPECT_EQ(show(p.last.toString()), c.last);
    }
}

// The ampersand stays as it is, so this is not full HTML escaping.
TEST(HtmlLtGt, EscapesOnlyAngleBrackets)
{
    EXPECT_EQ(show(html_lt_gt("<255 & >0")), "&lt;255 & &gt;0");
}

// ---------------------------------------------------------------------------

TEST(ParseNumber, ReadsIntegersExactly)
{
    struct Case {
        const char *text;
        const char *value;
    };
    const Case cases[] = {
        {"0", "0"},
        {"007", "7"},
        {"-0", "0"},
        {"-12", "-12"},
        {" 5 ", "5"},
        {"\t42\t", "42"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-99999999999999999999", "-99999999999999999999"},
    };
    // Digits without a point stay an exact integer in Decimal mode too, whatever their length; the
    // mode only decides whether a point is allowed.
    for (NumberMode mode : {NumberMode::Integer, NumberMode::Decimal}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            const Number n = parse_number(c.text, mode);
            ASSERT_TRUE(n.isInteger());
            EXPECT_EQ(n.integer(), mpz_class(c.value));
        }
    }
}

// The point alone makes the number a double, even where the value is whole: "5." and "7.0" are not
// integers. One side of the point may be empty, but not both, as "." fails below.
TEST(ParseNumber, ReadsDecimalsInDecimalModeOnly)
{
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"-0.25", -0.25}, {".5", 0.5}, {"5.", 5.0}, {"7.0", 7.0}, {" 0.1 ", 0.1}, {"-.5", -0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Number n = parse_number(c.text, NumberMode::Decimal);
        EXPECT_FALSE(n.isInteger());
        EXPECT_EQ(n.toDouble(), c.value);
        EXPECT_THROW(parse_number(c.text, NumberMode::Integer), Failure);
    }
}

TEST(ParseNumber, DecimalsBeyondDoubleRangeSaturate)
{
    // The closing point matters: without it the text would be read as an exact integer and would
    // not saturate.
    const QString huge = "1" + QString(400, '0') + ".";
    EXPECT_EQ(parse_number(huge, NumberMode::Decimal).toDouble(), HUGE_VAL);
    EXPECT_EQ(parse_number("-" + huge, NumberMode::Decimal).toDouble(), -HUGE_VAL);
    // The value is 1e-401, below the smallest positive double, so it becomes 0 and is not a
    // failure.
    EXPECT_EQ(parse_number("0." + QString(400, '0') + "1", NumberMode::Decimal).toDouble(), 0.0);
}

TEST(ParseNumber, EveryNonNumberFailsInBothModes)
{
    // Blanks and tabs around a number are accepted, but a line break or a no-break space is not.
    // Signs other than a leading minus, exponents, digit separators and full-width digits fail as
    // well.
    const char *texts[] = {
        "",   "nan", "-",   "5-",  "1-2",  "- 5", "+5",   "1e3",   "0x1F",   "12H",      "1.2.3",
        ".",  "-.",  " ",   "1 2", "1,5",  "inf", "NaN",  "1_000", "５",     "１２",     "5\n",
        "\u00a05",
    };
    for (const char *t : texts) {
        for (NumberMode mode : {NumberMode::Integer, NumberMode::Decimal}) {
            SCOPED_TRACE(t);
            EXPECT_THROW(parse_number(QString::fromUtf8(t), mode), Failure);
            // The two readers must agree: where parse_number throws, try_parse_number gives no
            // value.
            EXPECT_FALSE(try_parse_number(QString::fromUtf8(t), mode).has_value());
        }
    }
}

TEST(ParseNumber, FailureQuotesTheTextEscaped)
{
    // Caught by hand because the description is checked, not just the type of the exception.
    try {
        parse_number("<12", NumberMode::Integer);
        FAIL() << "no failure";
    } catch (const Failure &f) {
        EXPECT_TRUE(f.description().contains("'&lt;12'")) << show(f.description());
    }
}

TEST(Number, ComparesIntegersAndDoublesByValue)
{
    const Number seven = parse_number("7", NumberMode::Decimal);
    const Number sevenPointZero = parse_number("7.0", NumberMode::Decimal);
    const Number sevenAndHalf = parse_number("7.5", NumberMode::Decimal);
    EXPECT_EQ(seven, sevenPointZero);
    EXPECT_LT(seven, sevenAndHalf);
    EXPECT_GT(sevenAndHalf, seven);
    EXPECT_EQ(seven, 7);
    EXPECT_LT(Number(-1), 0.5);

    // 2^53 + 1 is not a double: exact comparison keeps it above 2^53.
    const Number big = parse_number("9007199254740993", NumberMode::Integer);
    // The ".0" makes this a double. Turning the integer into a double as well would round
    // 9007199254740993 to 9007199254740992 and make the two equal.
    const Number asDouble = parse_number("9007199254740992.0", NumberMode::Decimal);
    EXPECT_GT(big, asDouble);
    EXPECT_NE(big, asDouble);
    EXPECT_EQ(big, mpz_class("9007199254740993"));

    // Integers beyond any double still compare with infinity.
    const Number huge = parse_number(QString(400, '9'), NumberMode::Integer);
    EXPECT_LT(huge, Number(HUGE_VAL));
    EXPECT_GT(huge, Number(1e300));
}

TEST(Number, ConvertsAndWrites)
{
    EXPECT_EQ(Number(12).toInt64(), 12);
    // The smallest 64-bit value is written as a subtraction because 9223372036854775808 does not
    // fit a long long literal. The next check is one above the largest value and gives none.
    EXPECT_EQ(Number(-9223372036854775807LL - 1).toInt64(), -9223372036854775807LL - 1);
    EXPECT_FALSE(parse_number("9223372036854775808", NumberMode::Integer).toInt64().has_value());
    // A double has no toInt64 value, even when it is whole.
    EXPECT_FALSE(Number(1.0).toInt64().has_value());
    EXPECT_EQ(Number(mpz_class("9007199254740993")).toDouble(), 9007199254740992.0);

    struct Case {
        Number n;
        const char *text;
    };
    // A whole double keeps its ".0", which tells 12.0 from the integer 12. Other doubles show no
    // surplus digits, and the exponent form starts at 1e16 and is used for 1e-05 but not for
    // 0.0001.
    const Case cases[] = {
        {Number(-12), "-12"}, {Number(12.0), "12.0"},   {Number(0.5), "0.5"},     {Number(0.1), "0.1"},
        {Number(1e-05), "1e-05"}, {Number(0.0001), "0.0001"}, {Number(1e16), "1e+16"},
        {Number(123456789012345.6), "123456789012345.6"}, {Number(-2.675), "-2.675"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(show(c.n.toString()), c.text);
}

// ---------------------------------------------------------------------------

TEST(ListWriting, QuotesEscapesAndKinds)
{
    struct Case {
        ListItem item;
        const char *written;
    };
    // Text stands in single quotes, or in double quotes if it holds a single quote and no double
    // one. With both kinds, single quotes are used and the inner one gets a backslash. The text
    // "nan" is quoted, so it differs from an empty item, written as a bare nan.
    const Case cases[] = {
        {ListItem::ofText("P01"), "'P01'"},
        {ListItem::ofText("P'02"), "\"P'02\""},
        {ListItem::ofText("say \"hi\""), "'say \"hi\"'"},
        {ListItem::ofText("it's \"x\""), "'it\\'s \"x\"'"},
        {ListItem::ofText("a\\b"), "'a\\\\b'"},
        {ListItem::ofText("r\rn\nt\t"), "'r\\rn\\nt\\t'"},
        {ListItem::ofText("it's\n"), "\"it's\\n\""},
        {ListItem::ofText(""), "''"},
        {ListItem::ofText("nan"), "'nan'"},
        {ListItem::ofText("参数"), "'参数'"},
        {ListItem::ofNumber("12"), "12"},
        {ListItem::ofNumber("0.5"), "0.5"},
        {ListItem::empty(), "nan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(quote_item(c.item).toUtf8().toStdString(), c.written);
    }
}

TEST(ListWriting, BracketListKeepsOrder)
{
    EXPECT_EQ(show(bracket_list(QStringList{"P01", "P'02"})), "['P01', \"P'02\"]");
    EXPECT_EQ(show(bracket_list(QStringList{})), "[]");
    // Duplicates stay and nothing is sorted: "b" comes out first and last.
    EXPECT_EQ(show(bracket_list(QList<ListItem>{ListItem::ofText("b"), ListItem::ofNumber("3"), ListItem::empty(),
                                                ListItem::ofText("b")})),
              "['b', 3, nan, 'b']");
}

TEST(ListWriting, BraceSetIsSortedAndUnique)
{
    EXPECT_EQ(show(brace_set(QStringList{"b", "a", "b", "c"})), "{'a', 'b', 'c'}");
    // The text "1" and the number 1 are different items, so both stay; here text comes before the
    // number and the empty item last.
    EXPECT_EQ(show(brace_set(QList<ListItem>{ListItem::ofText("1"), ListItem::ofNumber("1"), ListItem::empty()})),
              "{'1', 1, nan}");
    EXPECT_EQ(show(brace_set(QStringList{})), "{}");
}
