// Column kinds: how the whole grid column decides the text of each cell.
#include "workbook.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <initializer_list>

using namespace tabrix;

namespace {

// Builds small grids from literal cells and checks what a grid makes of a whole column: its kind,
// the text of each cell and the value each cell reads as. The case table goes through oneColumn
// and texts, so one case is one column with its expected reading. The later tests use two columns
// to show that a cell further down changes how one above it reads, and that the raw cell stays
// beside the converted one.
const CellValue E = CellValue::empty();
CellValue T(const char *s) { return CellValue::ofText(QString::fromUtf8(s)); }
CellValue N(double v) { return CellValue::ofNumber(v); }
CellValue L(bool b) { return CellValue::ofLogical(b); }
CellValue D(double serial) { return CellValue::ofDate(serial); }

// A one-column grid holding `cells` from grid row 0 down.
SheetGrid oneColumn(std::initializer_list<CellValue> cells)
{
    std::vector<std::vector<CellValue>> rows;
    for (const CellValue &c : cells)
        rows.push_back({c});
    return SheetGrid::fromRows(QStringLiteral("s"), rows, 1);
}

QStringList texts(const SheetGrid &g)
{
    // One text per grid row, so comparing the lists also catches a grid that is too short or too
    // long.
    QStringList out;
    for (int r = 0; r < g.height(); ++r)
        out << g.text(r, 0);
    return out;
}

// The two lists do not own their elements. The arrays behind them live as long as the case array
// they are initialized in, so a case must not be copied out of the test or given a new braced list
// later.
struct KindCase {
    const char *what;
    std::initializer_list<CellValue> cells;
    ColumnKind kind;
    std::initializer_list<const char *> texts;
};

TEST(ColumnKinds, KindAndTextsOfWholeColumns)
{
    using K = ColumnKind;
    // The same 12 reads "12" among integers, "12.0" beside an empty cell or 0.5, and "12" again
    // once a text makes the column a text one. 1e19 is above the int64 limit (about 9.2e18) but
    // below the uint64 one (about 1.8e19), so it stays an integer until -1 joins it, as no 64-bit
    // type holds both. The serial fraction 0.00000578704 times 86400 seconds is the half second in
    // the date case.
    const KindCase cases[] = {
        {"integral numbers, no empty: integer form", {N(12), N(-3), N(5)}, K::Numeric, {"12", "-3", "5"}},
        {"an empty cell ends integer form", {N(12), E, N(5)}, K::Numeric, {"12.0", "nan", "5.0"}},
        {"an empty-reading text is an empty cell", {N(12), T("NA"), N(5)}, K::Numeric, {"12.0", "nan", "5.0"}},
        {"an error value is an empty cell", {N(12), CellValue::ofError(0x07)}, K::Numeric, {"12.0", "nan"}},
        {"one fraction ends integer form", {N(12), N(0.5)}, K::Numeric, {"12.0", "0.5"}},
        {"digit texts are integers", {T(" 007 "), T("+5"), N(3), T("-0")}, K::Numeric, {"7", "5", "3", "0"}},
        {"a lone digit text in a column", {T("0200")}, K::Numeric, {"200"}},
        {"a lone digit text beside empties", {E, T("0200"), E}, K::Numeric, {"nan", "200.0", "nan"}},
        {"exponent texts are floats", {T("1e3"), N(12)}, K::Numeric, {"1000.0", "12.0"}},
        {"decimal texts are floats", {T(".5"), T("5."), N(5)}, K::Numeric, {"0.5", "5.0", "5.0"}},
        {"logical values count as 1 and 0", {L(true), N(2), N(3)}, K::Numeric, {"1", "2", "3"}},
        {"logical values with a fraction", {L(true), N(2.5)}, K::Numeric, {"1.0", "2.5"}},
        {"logical values with an empty cell", {L(true), E, L(false)}, K::Numeric, {"1.0", "nan", "0.0"}},
        {"wholly empty column", {E, E}, K::Numeric, {"nan", "nan"}},
        {"big integer beyond int64 but in uint64", {N(1e19), N(12)}, K::Numeric, {"10000000000000000000", "12"}},
        {"integer beyond uint64 turns the column to floats", {N(1e20), N(12)}, K::Numeric, {"1e+20", "12.0"}},
        {"negative beside beyond-int64 turns to floats", {N(-1), N(1e19)}, K::Numeric, {"-1.0", "1e+19"}},
        {"digit text beyond uint64 is a float", {T("123456789012345678901234"), N(3)}, K::Numeric,
         {"1.2345678901234569e+23", "3.0"}},
        {"logical values only", {L(true), L(false)}, K::Logical, {"True", "False"}},
        {"logical words with logical values", {L(true), T("TRUE"), T("false")}, K::Text, {"True", "True", "False"}},
        {"logical words with an empty cell", {L(true), T("TRUE"), E}, K::Text, {"True", "True", "nan"}},
        {"logical words beside a number stay", {L(true), T("TRUE"), N(1)}, K::Text, {"True", "TRUE", "1"}},
        {"logical words beside a text stay", {T("true"), T("x")}, K::Text, {"true", "x"}},
        {"one text makes a text column", {T("abc"), N(12), N(1e20), N(0.1), N(1e-5)}, K::Text,
         {"abc", "12", "100000000000000000000", "0.1", "1e-05"}},
        {"plain-number texts keep their form", {T("abc"), T("0012"), T(" 1e3")}, K::Text, {"abc", "0012", " 1e3"}},
        {"one space is a text", {T(" "), N(1)}, K::Text, {" ", "1"}},
        {"full-width digits are a text", {T("１２"), N(3)}, K::Text, {"１２", "3"}},
        {"inf is a text", {T("inf"), N(3)}, K::Text, {"inf", "3"}},
        {"dates with empties", {D(44317), E, D(44317.00000578704)}, K::Date,
         {"2021-05-01 00:00:00", "NaT", "2021-05-01 00:00:00.500000"}},
        {"dates with empty-reading texts", {D(44317), T("NA"), T("null")}, K::Date,
         {"2021-05-01 00:00:00", "NaT", "NaT"}},
        {"a time makes a text column", {D(44317), D(0.3541666666666667), E}, K::Text,
         {"2021-05-01 00:00:00", "08:30:00", "nan"}},
        {"a number makes a text column", {D(44317), N(5), E}, K::Text, {"2021-05-01 00:00:00", "5", "nan"}},
        {"a serial without a date is a number", {D(-1e7), N(2)}, K::Numeric, {"-10000000.0", "2.0"}},
    };
    for (const KindCase &c : cases) {
        const SheetGrid g = oneColumn(c.cells);
        // The kind is checked apart from the texts because texts alone can't tell it: "12" is
        // right in a numeric and in a text column.
        EXPECT_EQ(g.column(0).kind, c.kind) << c.what;
        QStringList expected;
        for (const char *t : c.texts)
            expected << QString::fromUtf8(t);
        EXPECT_EQ(texts(g), expected) << c.what;
    }
}

TEST(ColumnKinds, EveryGridRowCountsButNotTheLabelRow)
{
    // Column B: a number in a metadata row, a text further down.
    const SheetGrid mixed = SheetGrid::fromRows(QStringLiteral("s"), {{E, N(512)}, {E, E}, {E, T("x")}}, 2,
                                                T("label"));
    // The text two rows below makes column B a text column, so 512 loses its fraction although an
    // empty cell lies between them.
    EXPECT_EQ(mixed.text(0, 1), QStringLiteral("512"));
    // Column B: the number alone; a text in the label row does not count.
    const SheetGrid alone = SheetGrid::fromRows(QStringLiteral("s"), {{E, N(512)}, {E, E}}, 2, T("label"));
    // Only a number and an empty cell remain, which is a numeric column without integer form.
    EXPECT_EQ(alone.text(0, 1), QStringLiteral("512.0"));
}

TEST(ColumnKinds, ValueAsReadFollowsTheKind)
{
    const SheetGrid g =
        SheetGrid::fromRows(QStringLiteral("s"), {{T(" 007 "), T("abc")}, {L(true), T("12")}, {T("NA"), N(3)}}, 2);
    // Column A is numeric, so the text " 007 " comes back as the number 7 and the logical value
    // below it as 1.
    EXPECT_EQ(g.valueAsRead(0, 0).type, CellType::Number);
    EXPECT_EQ(g.valueAsRead(0, 0).number, 7.0);
    EXPECT_EQ(g.valueAsRead(1, 0).type, CellType::Number);
    EXPECT_EQ(g.valueAsRead(1, 0).number, 1.0);
    EXPECT_EQ(g.valueAsRead(2, 0).type, CellType::Empty);
    // A text column keeps texts as texts and numbers as numbers.
    EXPECT_EQ(g.valueAsRead(1, 1).type, CellType::Text);
    // The 3 keeps its number type although "abc" makes column B a text column; only its text form
    // follows the kind.
    EXPECT_EQ(g.valueAsRead(2, 1).type, CellType::Number);
    // The raw value stays available.
    EXPECT_EQ(g.value(0, 0).type, CellType::Text);
}

} // namespace
