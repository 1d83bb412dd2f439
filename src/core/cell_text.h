#pragma once
// Building blocks of cell texts: how numbers, plain-number texts and date
// serials are read and written. The column-kind rules that choose between
// them live in workbook.cpp / cell_text.cpp.
#include "cell.h"

#include <QString>
#include <string_view>
#include <QStringView>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tabrix {

// Shortest text that reads back to the same double, in the style of
// Python's repr(float): "12.0", "0.5", "1e-05", "1e+16", "inf", "nan".
QString floatRepr(double v);

// Exact decimal integer of an integral finite double, any magnitude:
// 12.0 -> "12", 1e20 -> "100000000000000000000".
QString integralText(double v);

// A text that writes a decimal number: ASCII blanks around, optional sign,
// digits with an optional point and fraction (at least one digit), optional
// exponent. " 007 ", "1e3", "-0.5", ".5", "5." qualify; "1 2", "0x1F" don't.
struct PlainNumber {
    double value = 0.0;
    // Only digits after an optional sign ("007", "-3", "+5"): the text is an
    // integer as it stands.
    bool digitsOnly = false;
    // For digit texts: sign and magnitude, when the magnitude fits 64 bits.
    bool negative = false;
    bool magnitudeFits = false;
    std::uint64_t magnitude = 0;
};
std::optional<PlainNumber> parsePlainNumber(QStringView text);

// The text as UTF-16 code units, for compares the compiler can inline
// (Qt's own compares call into the library for every pair).
inline std::u16string_view utf16View(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.constData()), std::size_t(text.size())};
}

// One of the 17 non-empty texts that read as an empty cell ("NA", "#N/A", ...).
bool isEmptyReadingWord(const QString &text);

// One of the 18 texts that read as an empty cell ("", "NA", "#N/A", ...).
// Every cell's text is asked, so the texts that cannot be one are told here.
inline bool isEmptyReadingText(const QString &text)
{
    if (text.isEmpty())
        return true;
    switch (text.front().unicode()) { // every one of them begins with one of these
    case '#': case '-': case '1': case '<': case 'N': case 'n':
        return isEmptyReadingWord(text);
    default:
        return false;
    }
}

// "TRUE"/"True"/"true" and "FALSE"/"False"/"false"; sets `value`.
bool isLogicalWord(const QString &text, bool *value = nullptr);

// A date serial as a calendar moment, the way Excel's two date systems count
// days; the fraction of a day is rounded to milliseconds.
struct ExcelMoment {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    // Lands on the date system's day zero: a time of day without a date.
    bool timeOnly = false;
};
// Nothing for serials that no calendar date stands for (not a number, before
// the year 1 or beyond the year 9999): such a serial stays a number.
std::optional<ExcelMoment> excelMoment(double serial, bool date1904);
// "2021-05-01 00:00:00" (".500000" only with microseconds); a time-only
// moment reads "08:30:00".
QString momentText(const ExcelMoment &m);

} // namespace tabrix

namespace tabrix {

enum class ColumnKind : std::uint8_t { Numeric, Logical, Date, Text };

// Per grid column: its kind and the details that decide its cell texts.
struct ColumnInfo {
    ColumnKind kind = ColumnKind::Numeric;
    // Numeric column without empty cells whose values are all integral
    // number cells or digit texts: integral numbers read "12", not "12.0".
    bool integerForm = false;
    // Text column whose non-empty cells are all logical values or the texts
    // TRUE/True/true/FALSE/False/false: those texts read "True"/"False".
    bool logicalTexts = false;
};

// The cell text of `v` in a column described by `col`; `date1904` selects the
// workbook's date system.
QString cellText(const CellValue &v, const ColumnInfo &col, bool date1904);
// True for the empty cell, an error value and the 18 empty-reading texts.
inline bool isEmptyValue(const CellValue &v)
{
    switch (v.type) {
    case CellType::Empty:
    case CellType::Error:
        return true;
    case CellType::Text:
        return isEmptyReadingText(v.text);
    case CellType::Number:
    case CellType::Date:
        return std::isnan(v.number);
    case CellType::Logical:
        return false;
    }
    return false;
}


// The text an empty cell reads as: the one test checks use for "the cell
// holds nothing".
inline bool isEmptyCellText(const QString &text)
{
    return text.size() == 3 && text == QLatin1String("nan");
}


// How one cell value takes part in the column-kind rules.
enum class Reading : std::uint8_t {
    Empty,      // empty cell, error value, empty-reading text
    Logical,    // logical value
    Integral,   // number cell holding an integral value
    Float,      // any other number (also a date serial no calendar date fits)
    NumberText, // plain-number text
    Date,       // date with a calendar day
    Time,       // date serial that lands on day zero: a time of day
    Text,       // every other text
};
// For a NumberText reading `number` receives the parsed text, so that
// callers who need the number do not parse it a second time.
Reading classify(const CellValue &v, bool date1904, PlainNumber &number);
// The value as a column of kind `col` leaves it: empty-reading texts and
// error values are empty, a numeric column holds numbers only (plain-number
// texts and logical values become numbers).
CellValue asReadInColumn(const CellValue &v, const ColumnInfo &col, bool date1904);

// Collects the readings of one grid column and decides its kind.
class ColumnTally {
public:
    explicit ColumnTally(bool date1904) : date1904_(date1904) {}
    // Adds a cell's value; once the column is settled (see settled()) no
    // value changes its kind and the value is not looked at.
    void add(const CellValue &v)
    {
        if (!settled())
            classifyAndAdd(v);
    }
    void addEmpty() { anyEmpty_ = true; }
    ColumnInfo result() const;

private:
    // A text column that is not all logical values.
    bool settled() const { return anyOther_ && !allLogicalLike_; }
    void classifyAndAdd(const CellValue &v);
    void noteInteger(bool negative, bool fitsInt64, bool fitsUInt64);

    bool date1904_;
    bool anyEmpty_ = false;
    bool anyLogical_ = false;
    bool anyNumber_ = false;     // number cells and plain-number texts
    bool anyDate_ = false;
    bool anyOther_ = false;      // texts that are no number, times
    bool allIntegral_ = true;    // integral number cells, logicals, digit texts
    bool anyNegative_ = false;
    bool anyAboveInt64_ = false;
    bool anyOutOfRange_ = false;
    bool anyLogicalWord_ = false;
    bool allLogicalLike_ = true; // logical values and logical words only
};

} // namespace tabrix
