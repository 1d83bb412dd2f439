// Number, date and text readings behind every cell text.
#include "cell_text.h"
#include "workbook.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

using namespace tabrix;

namespace {

TEST(FloatRepr, ShortestRoundTripInPythonStyle)
{
    // Fixed notation covers magnitudes from 0.0001 up to but not including 1e16; outside that an
    // exponent of at least two digits is written. The nextafter rows sit one double below each
    // limit. Near 1.23e17 doubles are 16 apart, so 1.2345678901234567e17 is stored as
    // 123456789012345664. Endings 66 and 67 both read back to it, and 66 is nearer, hence the text
    // differs from the literal.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12.0, "12.0"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {2.675, "2.675"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"}, // last fixed-notation power below one
        {1e-05, "1e-05"},
        {std::nextafter(0.0001, 0.0), "9.999999999999999e-05"}, // just below: with an exponent
        {std::nextafter(1e16, 0.0), "9999999999999998.0"},      // just below: without
        {1.5e-07, "1.5e-07"},
        {-2.5e-05, "-2.5e-05"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"}, // first power written with an exponent
        {1.2345678901234567e17, "1.2345678901234566e+17"},
        {123456789012345.6, "123456789012345.6"},
        {1234560000000.0, "1234560000000.0"},
        {1e22, "1e+22"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    // Comparing texts rather than numbers lets the table tell -0.0 from 0.0 and include nan, which
    // equals nothing as a number.
    for (const auto &c : cases)
        EXPECT_EQ(floatRepr(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(IntegralText, ExactAtAnyMagnitude)
{
    // The digits are the stored double's exact value, not its shortest form, which is why 1e300
    // does not end in plain zeros. 9223372036854775808 is one more than a signed 64-bit integer
    // holds, so a detour through such an integer would break here. Minus zero loses its sign.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12.0, "12"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {9007199254740992.0, "9007199254740992"},
        {9223372036854775808.0, "9223372036854775808"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {1e20, "100000000000000000000"},
        {1e300,
         "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704"
         "443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945"
         "081119038967640880074652742780142494579258788820056842838115669472196386865459400540160"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(integralText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(PlainNumber, GrammarOfNumberTexts)
{
    // Blanks around the number are dropped, one sign is allowed, a digit must stand on at least
    // one side of the point, and an exponent needs digits of its own. digitsOnly means a sign at
    // most and digits, so "5." is a number without it. Values beyond a double's range are not
    // refused: they become infinity or zero. The "-0" row does not check the sign, since 0 and
    // -0.0 compare equal.
    const struct {
        const char *text;
        bool number;
        double value;
        bool digitsOnly;
    } cases[] = {
        {"12", true, 12, true},
        {" 007 ", true, 7, true},
        {"\t7\r\n", true, 7, true},
        {"+5", true, 5, true},
        {"-0", true, 0, true},
        {"-0.5", true, -0.5, false},
        {".5", true, 0.5, false},
        {"5.", true, 5, false},
        {"1e3", true, 1000, false},
        {"1E3", true, 1000, false},
        {"1.e-3", true, 0.001, false},
        {"+1.5e+2", true, 150, false},
        {"1e999", true, std::numeric_limits<double>::infinity(), false},
        {"-1e999", true, -std::numeric_limits<double>::infinity(), false},
        {"1e-999", true, 0.0, false},
        {"0.00000e999", true, 0.0, false},
        {"", false, 0, false},
        {" ", false, 0, false},
        {"-", false, 0, false},
        {"+", false, 0, false},
        {".", false, 0, false},
        {"e3", false, 0, false},
        {"1e", false, 0, false},
        {"1 2", false, 0, false},
        {"+-1", false, 0, false},
        {"1,000", false, 0, false},
        {"0x1F", false, 0, false},
        {"1d3", false, 0, false},
        {"inf", false, 0, false},
        {"0200H", false, 0, false},
        {"1.2.3", false, 0, false},
    };
    for (const auto &c : cases) {
        const auto n = parsePlainNumber(QString::fromLatin1(c.text));
        ASSERT_EQ(n.has_value(), c.number) << '"' << c.text << '"';
        // Refused texts hold no number, so the checks below must not look into n.
        if (!n)
            continue;
        EXPECT_EQ(n->value, c.value) << c.text;
        EXPECT_EQ(n->digitsOnly, c.digitsOnly) << c.text;
    }
    // Full-width digits and a no-break space are not plain numbers.
    EXPECT_FALSE(parsePlainNumber(QStringLiteral("１２")));
    // Qt's own character tests count a no-break space as a space and full-width digits as digits.
    // Trimming or testing with them would let both of these texts through.
    EXPECT_FALSE(parsePlainNumber(QStringLiteral("\u00a07")));
}

TEST(PlainNumber, DigitTextsKeepTheirExactMagnitude)
{
    // This is 2^64 - 1, the largest unsigned 64-bit value. The next integer no longer fits, yet
    // both texts give the same double, so value cannot tell them apart and magnitude can. A text
    // that is too big is still a number: magnitudeFits has to be asked before magnitude is used.
    const auto big = parsePlainNumber(QStringLiteral("18446744073709551615"));
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->magnitudeFits);
    EXPECT_EQ(big->magnitude, 18446744073709551615ULL);
    const auto tooBig = parsePlainNumber(QStringLiteral("18446744073709551616"));
    ASSERT_TRUE(tooBig);
    EXPECT_FALSE(tooBig->magnitudeFits);
    const auto neg = parsePlainNumber(QStringLiteral("-007"));
    ASSERT_TRUE(neg);
    // The sign is kept apart from the magnitude, so "-007" gives 7 and negative, with the leading
    // zeros gone.
    EXPECT_TRUE(neg->negative);
    EXPECT_EQ(neg->magnitude, 7u);
}

TEST(EmptyReading, ExactlyTheEighteenTexts)
{
    const char *empty[] = {"",     "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND",
                           "1.#QNAN", "<NA>", "N/A",    "NA",  "NULL",    "NaN",      "n/a",  "nan",  "null"};
    for (const char *t : empty)
        EXPECT_TRUE(isEmptyReadingText(QString::fromLatin1(t))) << t;
    // Near misses: the comparison is exact in case and does not trim. "NA" is empty, but "na", "NA
    // " and " NA" are ordinary texts.
    const char *notEmpty[] = {" ", "NA ", " NA", "na", "Null", "NAN", "#N/A ", "None", "-", "nan\n"};
    for (const char *t : notEmpty)
        EXPECT_FALSE(isEmptyReadingText(QString::fromLatin1(t))) << t;
}

TEST(EmptyValue, ErrorsAndEmptyReadingTextsAreEmpty)
{
    // Emptiness is asked of each kind of value in its own way: an error is empty, a text goes by
    // the list above, and a number is empty when it is nan. Zero, false and a single blank are
    // real values and must not be lost as empty.
    EXPECT_TRUE(isEmptyValue(CellValue::empty()));
    EXPECT_TRUE(isEmptyValue(CellValue::ofError(0x2A)));
    EXPECT_TRUE(isEmptyValue(CellValue::ofText(QStringLiteral("#N/A"))));
    EXPECT_TRUE(isEmptyValue(CellValue::ofNumber(std::nan(""))));
    EXPECT_FALSE(isEmptyValue(CellValue::ofText(QStringLiteral(" "))));
    EXPECT_FALSE(isEmptyValue(CellValue::ofNumber(0)));
    EXPECT_FALSE(isEmptyValue(CellValue::ofLogical(false)));
}

TEST(ExcelMoment, BothDateSystems)
{
    // In the 1900 system serial 60 is a day that never existed, so it shares 28 February with 59,
    // and 61 is 1 March. Day zero gives a bare time, unless rounding carries it into day one.
    // Negative serials count back from 31 December 1899: -1e-07 is 8.64 ms before that midnight
    // and shows as 23:59:59.991. The 1904 system starts at 1 January 1904, so 44317 falls 1462
    // days later than in the other.
    const struct {
        double serial;
        bool date1904;
        const char *text; // nullptr: no calendar date
    } cases[] = {
        {44317, false, "2021-05-01 00:00:00"},
        {44317.5, false, "2021-05-01 12:00:00"},
        {44317.00000578704, false, "2021-05-01 00:00:00.500000"},
        {0.3541666666666667, false, "08:30:00"}, // day zero of 1900: a time
        {0.0, false, "00:00:00"},
        {0.99999999999, false, "1900-01-01 00:00:00"}, // rounds into day one
        {1.5, false, "1900-01-01 12:00:00"},
        {59, false, "1900-02-28 00:00:00"},
        {60, false, "1900-02-28 00:00:00"}, // Excel's 29 February 1900
        {61, false, "1900-03-01 00:00:00"},
        {2958465.9999999, false, "9999-12-31 23:59:59.991000"},
        {0.25, true, "06:00:00"},
        {0, true, "00:00:00"},
        {1, true, "1904-01-02 00:00:00"},
        {44317, true, "2025-05-02 00:00:00"},
        {2958465.99999999999, false, nullptr}, // rounds past the year 9999
        {2958466, false, nullptr},
        {-1, false, "1899-12-30 00:00:00"},
        {-0.5, false, "1899-12-30 12:00:00"},
        {-1e-07, false, "1899-12-30 23:59:59.991000"},
        {-1460.5, true, "1899-12-31 12:00:00"}, // a 1904-system date before 1904
        {-0.3541666666666667, true, "1903-12-31 15:30:00"},
        {-693594, false, "0001-01-01 00:00:00"},
        {-693595, false, nullptr}, // before the year 1
        {1e300, false, nullptr},
        {std::numeric_limits<double>::infinity(), false, nullptr},
        {std::nan(""), false, nullptr},
    };
    for (const auto &c : cases) {
        const auto m = excelMoment(c.serial, c.date1904);
        // The assertion ties a missing moment to a null text, so the comparison below never gets a
        // null text.
        ASSERT_EQ(m.has_value(), c.text != nullptr) << c.serial;
        if (m) {
            EXPECT_EQ(momentText(*m), QString::fromLatin1(c.text)) << c.serial;
        }
    }
}

// ---------------------------------------------------------- cellText table

ColumnInfo column(ColumnKind kind, bool integerForm = false, bool logicalTexts = false)
{
    // The two flags refine one kind each in the table below: integerForm is set for a numeric
    // column and logicalTexts for a text column.
    ColumnInfo info;
    info.kind = kind;
    info.integerForm = integerForm;
    info.logicalTexts = logicalTexts;
    return info;
}

TEST(CellText, EveryRowOfTheTable)
{
    const ColumnInfo text = column(ColumnKind::Text);
    const ColumnInfo logicalWords = column(ColumnKind::Text, false, true);
    const ColumnInfo numeric = column(ColumnKind::Numeric);
    const ColumnInfo integer = column(ColumnKind::Numeric, true);
    const ColumnInfo logical = column(ColumnKind::Logical);
    const ColumnInfo date = column(ColumnKind::Date);
    // T wraps its factory to turn a literal into a QString, read as UTF-8. N, D and L are the
    // factory functions themselves under short names.
    const auto T = [](const char *s) { return CellValue::ofText(QString::fromUtf8(s)); };
    const auto N = CellValue::ofNumber;
    const auto D = CellValue::ofDate;
    const auto L = CellValue::ofLogical;

    // The column decides the text as much as the value does. The number 12 is "12" in a text
    // column, "12.0" in a numeric one and "12" again in integer form; 1e16 is written out in a
    // text column but is "1e+16" in a numeric one. In a numeric column the number -0.0 loses its
    // sign while the text "-0.0" keeps it. Logical words are matched without regard to case but
    // not trimmed, so "True " stays as it is. Empty values read "nan", or "NaT" in a date column.
    const struct {
        CellValue value;
        ColumnInfo col;
        const char *text;
    } cases[] = {
        // text column
        {CellValue::empty(), text, "nan"},
        {CellValue::ofError(7), text, "nan"},
        {T("NA"), text, "nan"},
        {T("NA "), text, "NA "},
        {T("null"), text, "nan"},
        {T("0200H"), text, "0200H"},
        {T("0012"), text, "0012"},
        {T(" 12 "), text, " 12 "},
        {T("  "), text, "  "},
        {T("a\r\nb"), text, "a\r\nb"},
        {T("TRUE"), text, "TRUE"},
        {N(12), text, "12"},
        {N(-3), text, "-3"},
        {N(-0.0), text, "0"},
        {N(1e20), text, "100000000000000000000"},
        {N(0.5), text, "0.5"},
        {N(2.675), text, "2.675"},
        {N(1e-05), text, "1e-05"},
        {N(1e16 + 0.0), text, "10000000000000000"},
        {N(std::numeric_limits<double>::infinity()), text, "inf"},
        {L(true), text, "True"},
        {L(false), text, "False"},
        {D(44317), text, "2021-05-01 00:00:00"},
        {D(0.3541666666666667), text, "08:30:00"},
        {D(-1e7), text, "-10000000.0"}, // no calendar date: the serial as a number
        {D(3e6), text, "3000000.0"},
        // text column whose texts are logical words
        {T("TRUE"), logicalWords, "True"},
        {T("false"), logicalWords, "False"},
        {T("True "), logicalWords, "True "},
        {CellValue::empty(), logicalWords, "nan"},
        // numeric column
        {CellValue::empty(), numeric, "nan"},
        {N(12), numeric, "12.0"},
        {N(512), numeric, "512.0"},
        {N(-0.0), numeric, "0.0"},
        {N(0.5), numeric, "0.5"},
        {N(1e-05), numeric, "1e-05"},
        {N(1e16), numeric, "1e+16"},
        {T("0200"), numeric, "200.0"},
        {T(" 007 "), numeric, "7.0"},
        {T("1e3"), numeric, "1000.0"},
        {T("-0.0"), numeric, "-0.0"},
        {L(true), numeric, "1.0"},
        {L(false), numeric, "0.0"},
        // numeric column in integer form
        {N(12), integer, "12"},
        {N(-3), integer, "-3"},
        {N(1e19), integer, "10000000000000000000"},
        {T(" 007 "), integer, "7"},
        {T("+5"), integer, "5"},
        {T("-0"), integer, "0"},
        {L(true), integer, "1"},
        {N(0.5), integer, "0.5"}, // not integral: never in integer form
        // logical column
        {L(true), logical, "True"},
        {L(false), logical, "False"},
        // date column
        {CellValue::empty(), date, "NaT"},
        {T("NA"), date, "NaT"},
        {D(44317), date, "2021-05-01 00:00:00"},
        {D(44317.5), date, "2021-05-01 12:00:00"},
    };
    // The last argument picks the 1904 date system; false means that all dates in the table count
    // from 1900. The kind is cast to int so that it can be printed.
    for (const auto &c : cases)
        EXPECT_EQ(cellText(c.value, c.col, false), QString::fromUtf8(c.text))
            << "expected " << c.text << " kind " << int(c.col.kind);
}

TEST(CellText, DateSystemOfTheWorkbook)
{
    ColumnInfo date;
    date.kind = ColumnKind::Date;
    // Serial 1 is the second day in the 1904 system, whose day zero is 1 January, but the first
    // day of 1900 in the other. A flag that did not reach the date conversion would make both
    // texts the same.
    EXPECT_EQ(cellText(CellValue::ofDate(1), date, true), QStringLiteral("1904-01-02 00:00:00"));
    EXPECT_EQ(cellText(CellValue::ofDate(1), date, false), QStringLiteral("1900-01-01 00:00:00"));
}

} // namespace
