/*
 * Decides how spreadsheet cells read as text, where the form of a value depends on the rest of its
 * column. A ColumnTally first takes in cells through classifyAndAdd, and its result() settles the
 * column's kind; cellText and asReadInColumn then render or convert single cells under that
 * ColumnInfo. These steps share classify, which sorts a value into a Reading and parses number
 * texts on the way, so the same date1904 has to be used throughout. Beneath them lie the number
 * parser and printers, the word lists for empty and logical values, and the calendar arithmetic
 * for date serials.
 */
#include "cell_text.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <span>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace tabrix {

namespace {

// Both powers are exact as doubles, while 2^63-1 and 2^64-1 would round up to them. Upper range
// checks therefore use a strict `<`.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

QString latin1(const char *s, std::size_t n)
{
    return QString::fromLatin1(s, int(n));
}

// A no-break space is not among these blanks, so a text wrapped in them does not parse as a
// number.
bool isAsciiBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The sign comes apart from the magnitude so that -2^63 can be written too; a negative zero comes
// out as "0".
QString unsignedText(std::uint64_t magnitude, bool negative)
{
    char buf[24];
    char *end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
    QString digits = latin1(buf, std::size_t(end - buf));
    return negative && magnitude != 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

// ---------------------------------------------------------------- numbers

QString floatRepr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    char out[40];
    const double magnitude = std::fabs(v);
    // The shortest round-trip digits have a decimal exponent in [-4, 16)
    // exactly when the number is: a number below 1e-4 (or from 1e16 on)
    // never reads back from digits at or above it (below it). Those are
    // written without an exponent, with ".0" when they have no point.
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        // Two bytes are held back for the ".0": 12 is written as "12" and becomes "12.0". Negative
        // zero keeps its sign, "-0.0".
        char *end = std::to_chars(out, out + sizeof out - 2, v, std::chars_format::fixed).ptr;
        if (std::find(out, end, '.') == end) {
            *end++ = '.';
            *end++ = '0';
        }
        return latin1(out, std::size_t(end - out));
    }
    // Otherwise d[.ddd]e(+|-)XX, the exponent of at least two digits.
    char *end = std::to_chars(out, out + sizeof out, v, std::chars_format::scientific).ptr;
    char *e = std::find(out, end, 'e');
    if (e + 1 < end && e[1] != '-' && e[1] != '+') {
        std::memmove(e + 2, e + 1, std::size_t(end - e - 1));
        e[1] = '+';
        ++end;
    }
    // The digit moves one place right and a 0 takes its place, so "e+5" would become "e+05".
    if (end - e == 3) { // one exponent digit
        end[0] = end[-1];
        end[-1] = '0';
        ++end;
    }
    return latin1(out, std::size_t(end - out));
}

QString integralText(double v)
{
    // Inside this range the cast is defined. Negating in unsigned arithmetic avoids signed
    // overflow, and -0.0 becomes plain "0".
    if (v > -kTwoPow63 && v < kTwoPow63) {
        const auto i = static_cast<long long>(v);
        return unsignedText(i < 0 ? 0ULL - static_cast<unsigned long long>(i) : static_cast<unsigned long long>(i),
                            i < 0);
    }
    if (!std::isfinite(v))
        return floatRepr(v);
    // Beyond 64 bits every double is an integer; GMP writes it exactly.
    const mpz_class exact(v);
    return QString::fromStdString(exact.get_str());
}

// Accepts a decimal number with blanks around it and nothing else; "inf", "nan" and "0x10" are
// refused. The result carries the double and, for texts of digits alone, the 64-bit magnitude,
// which keeps long integers from being rounded through a double.
std::optional<PlainNumber> parsePlainNumber(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isAsciiBlank(text[begin]))
        ++begin;
    while (end > begin && isAsciiBlank(text[end - 1]))
        --end;
    if (begin == end || end - begin > 4096)
        return std::nullopt;
    const char16_t lead = text[begin].unicode();
    if (!(lead == '+' || lead == '-' || lead == '.' || (lead >= '0' && lead <= '9')))
        return std::nullopt;

    // The trimmed text is at most 4096 ASCII characters: copied to the stack.
    char buffer[4096];
    std::size_t length = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t u = text[i].unicode();
        if (u > 0x7f)
            return std::nullopt;
        buffer[length++] = char(u);
    }
    const std::string_view s(buffer, length);

    // Grammar: [+-] (digits [. digits*] | . digits) [(e|E) [+-] digits]
    std::size_t i = 0;
    PlainNumber result;
    if (s[i] == '+' || s[i] == '-') {
        result.negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaBegin = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isAsciiDigit(s[i]))
        ++i, ++intDigits;
    bool point = false;
    if (i < s.size() && s[i] == '.') {
        point = true;
        ++i;
        while (i < s.size() && isAsciiDigit(s[i]))
            ++i, ++fracDigits;
    }
    // A digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    const std::size_t mantissaEnd = i;
    bool hasExponent = false;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        hasExponent = true;
        ++i;
        bool negExp = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negExp = s[i++] == '-';
        std::size_t expDigits = 0;
        while (i < s.size() && isAsciiDigit(s[i])) {
            // The value stops growing once it reaches 100000, so it stays below 1000000 and cannot
            // overflow; further digits are still consumed. A capped exponent outweighs the at most
            // 4096 mantissa places in the order computed below.
            if (exponent < 100000)
                exponent = exponent * 10 + (s[i] - '0');
            ++i, ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        if (negExp)
            exponent = -exponent;
    }
    if (i != s.size())
        return std::nullopt;

    result.digitsOnly = !point && !hasExponent;
    if (result.digitsOnly) {
        std::uint64_t magnitude = 0;
        const auto r = std::from_chars(s.data() + mantissaBegin, s.data() + mantissaEnd, magnitude);
        // Above 18446744073709551615 the magnitude is set to 0 and means nothing; the double is
        // still worked out below.
        result.magnitudeFits = r.ec == std::errc();
        result.magnitude = result.magnitudeFits ? magnitude : 0;
    }

    // Up to 2^53 a digit text is its own exact double.
    if (result.digitsOnly && result.magnitudeFits && result.magnitude <= (std::uint64_t(1) << 53)) {
        const double magnitude = double(result.magnitude);
        result.value = result.negative ? -magnitude : magnitude;
        return result;
    }
    // std::from_chars takes a leading minus but no plus.
    const char *numBegin = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto r = std::from_chars(numBegin, s.data() + s.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the decimal order of
        // magnitude (position of the first significant digit plus exponent).
        long order = 0;
        std::size_t k = mantissaBegin;
        while (k < mantissaEnd && (s[k] == '0' || s[k] == '.'))
            ++k;
        std::size_t pointPos = s.find('.', mantissaBegin);
        if (pointPos == std::string_view::npos || pointPos > mantissaEnd)
            pointPos = mantissaEnd;
        // For "1e400" k is 0 and the point counts as position 1: order 1, and 1 + 400 > 0 gives
        // infinity. For "0.001e-400" k is 4 and the point is at 1: -3 - 400 gives zero.
        order = k < pointPos ? long(pointPos - k) : -long(k - pointPos);
        value = order + exponent > 0 ? HUGE_VAL : 0.0;
        if (result.negative)
            value = -value;
    } else if (r.ec != std::errc()) {
        return std::nullopt;
    }
    result.value = value;
    return result;
}

// Case counts: "null" and "NULL" match, "Null" does not. Blanks are not trimmed, and the empty
// text is not covered here.
bool isEmptyReadingWord(const QString &text)
{
    // Grouped by length: a text is compared only with those of its own
    // length.
    static constexpr std::u16string_view kLength2[] = {u"NA"};
    static constexpr std::u16string_view kLength3[] = {u"#NA", u"N/A", u"NaN", u"n/a", u"nan"};
    static constexpr std::u16string_view kLength4[] = {u"#N/A", u"-NaN", u"-nan", u"<NA>", u"NULL", u"null"};
    static constexpr std::u16string_view kLength6[] = {u"1.#IND"};
    static constexpr std::u16string_view kLength7[] = {u"-1.#IND", u"1.#QNAN"};
    static constexpr std::u16string_view kLength8[] = {u"#N/A N/A", u"-1.#QNAN"};
    std::span<const std::u16string_view> candidates;
    switch (text.size()) {
    case 2: candidates = kLength2; break;
    case 3: candidates = kLength3; break;
    case 4: candidates = kLength4; break;
    case 6: candidates = kLength6; break;
    case 7: candidates = kLength7; break;
    case 8: candidates = kLength8; break;
    default: return false;
    }
    const std::u16string_view view = utf16View(text);
    for (const std::u16string_view e : candidates)
        if (e == view)
            return true;
    return false;
}

// "TRUE", "True" and "true" are accepted, and likewise for false; "tRUE" is not. `value` may be
// null, and it is left unwritten when the length or first letter rules the text out, so read it
// after a true result.
bool isLogicalWord(const QString &text, bool *value)
{
    if (text.size() != 4 && text.size() != 5)
        return false;
    const char16_t lead = text.front().unicode();
    if (lead != 'T' && lead != 't' && lead != 'F' && lead != 'f')
        return false;
    const std::u16string_view view = utf16View(text);
    const bool t = view == u"TRUE" || view == u"True" || view == u"true";
    const bool f = !t && (view == u"FALSE" || view == u"False" || view == u"false");
    if (value)
        *value = t;
    return t || f;
}

// ------------------------------------------------------------------ dates

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from 1 March, which puts a leap day at the very end. 1970-01-01 belongs to
    // year 1969: era 4, year of era 369, day of year 306. Together these make 719468 days, which
    // the last term brings to 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// Reverses daysFromCivil. Day 0 shifts to 719468, which is era 4 and day of era 135080; that gives
// year of era 369, day of year 306 and March-based month 10, so 1970-01-01.
void civilFromDays(long long z, int &year, int &month, int &day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The divisions take out the leap days first, so the last day of a leap year is not counted
    // into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

} // namespace

// The range test is written negated so that NaN fails it too, and it bounds the value before the
// cast to an integer. Serial 1.5 in the 1900 system becomes 1900-01-01 12:00:00.
std::optional<ExcelMoment> excelMoment(double serial, bool date1904)
{
    // 3e6 days lie beyond the years 1 to 9999 in both systems.
    if (!(serial > -3.0e6 && serial < 3.0e6))
        return std::nullopt;
    // Whole days count toward zero; the signed rest of the day is rounded to
    // milliseconds (half to even), as Excel's readers do. A negative serial
    // (a 1904-system date before 1904) therefore still finds its moment.
    const auto days = static_cast<long long>(serial);
    const double fraction = serial - double(days);
    const auto ms = static_cast<long long>(std::nearbyint(fraction * 86400000.0));
    constexpr long long kDayMs = 86400000;
    // Rounding can yield a full 86400000 ms; going through a total carries that into the next day.
    const long long total = days * kDayMs + ms;
    long long dayPart = total / kDayMs;
    long long msOfDay = total % kDayMs;
    // The remainder takes the sign of the total, so a negative one borrows a day. Serial -1.25 in
    // the 1904 system leaves day -1 and -21600000 ms, which become day -2 and 64800000 ms:
    // 1903-12-30 18:00.
    if (msOfDay < 0) {
        msOfDay += kDayMs;
        --dayPart;
    }

    // Serials below 60 count from 1899-12-31, later ones from 1899-12-30:
    // Excel's 1900 system knows a 29 February 1900 that never was.
    const long long dayZero = date1904 ? daysFromCivil(1904, 1, 1) : daysFromCivil(1899, 12, 31);
    // Serial 59 is 1900-02-28 counted from 31 December, and 61 is 1900-03-01 counted from 30
    // December; a single epoch would put one of them a day off.
    const long long epoch = date1904 || serial < 60.0 ? dayZero : daysFromCivil(1899, 12, 30);
    ExcelMoment m;
    civilFromDays(epoch + dayPart, m.year, m.month, m.day);
    if (m.year < 1 || m.year > 9999)
        return std::nullopt;
    // A moment on the system's day zero is a time of day without a date.
    m.timeOnly = epoch + dayPart == dayZero;
    m.microsecond = int(msOfDay % 1000) * 1000;
    const long long seconds = msOfDay / 1000;
    m.hour = int(seconds / 3600);
    m.minute = int(seconds / 60 % 60);
    m.second = int(seconds % 60);
    return m;
}

QString momentText(const ExcelMoment &m)
{
    char buf[48];
    int n = 0;
    if (!m.timeOnly)
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d ", m.year, m.month, m.day);
    n += std::snprintf(buf + n, sizeof buf - std::size_t(n), "%02d:%02d:%02d", m.hour, m.minute, m.second);
    // Moments are kept to the millisecond, so the six digits end in 000: a quarter second prints
    // as ".250000".
    if (m.microsecond != 0)
        n += std::snprintf(buf + n, sizeof buf - std::size_t(n), ".%06d", m.microsecond);
    return latin1(buf, std::size_t(n));
}

// ----------------------------------------------------------- column kinds

Reading classify(const CellValue &v, bool date1904, PlainNumber &number)
{
    // `number` is filled in for NumberText alone; with other readings the caller's object stays as
    // it was.
    switch (v.type) {
    case CellType::Empty:
    case CellType::Error:
        return Reading::Empty;
    case CellType::Logical:
        return Reading::Logical;
    case CellType::Number:
        if (std::isnan(v.number))
            return Reading::Empty;
        // An infinity equals its own truncation, so isfinite keeps it from counting as an integer.
        return std::isfinite(v.number) && std::trunc(v.number) == v.number ? Reading::Integral
                                                                             : Reading::Float;
    case CellType::Date: {
        if (std::isnan(v.number))
            return Reading::Empty;
        const auto m = excelMoment(v.number, date1904);
        if (!m)
            return Reading::Float; // no calendar date: the serial stays a number
        return m->timeOnly ? Reading::Time : Reading::Date;
    }
    case CellType::Text:
        if (isEmptyReadingText(v.text))
            return Reading::Empty;
        if (const auto parsed = parsePlainNumber(v.text)) {
            number = *parsed;
            return Reading::NumberText;
        }
        return Reading::Text;
    }
    return Reading::Text;
}

// Sorts an integer by the 64-bit type that could hold it. Values from 2^63 to 2^64-1 need an
// unsigned type, which a negative value elsewhere in the column rules out; result() checks for
// that pair.
void ColumnTally::noteInteger(bool negative, bool fitsInt64, bool fitsUInt64)
{
    anyNegative_ = anyNegative_ || negative;
    if (!fitsInt64) {
        if (fitsUInt64 && !negative)
            anyAboveInt64_ = true;
        else
            anyOutOfRange_ = true;
    }
}

void ColumnTally::classifyAndAdd(const CellValue &v)
{
    PlainNumber parsed;
    const Reading r = classify(v, date1904_, parsed);
    bool logicalLike = false;
    switch (r) {
    case Reading::Empty:
        // Returning before the update at the end means that blanks between "true" and "false" do
        // not stop the column from being logical-like.
        anyEmpty_ = true;
        return;
    case Reading::Logical:
        anyLogical_ = true;
        logicalLike = true;
        break;
    case Reading::Integral: {
        anyNumber_ = true;
        const double d = v.number;
        noteInteger(d < 0, d >= -kTwoPow63 && d < kTwoPow63, d >= 0 && d < kTwoPow64);
        break;
    }
    case Reading::Float:
        anyNumber_ = true;
        allIntegral_ = false;
        break;
    case Reading::NumberText: {
        anyNumber_ = true;
        // "1.0" and "1e3" have whole values, but their point or exponent still takes the integer
        // form away from the column.
        if (!parsed.digitsOnly || !parsed.magnitudeFits) {
            allIntegral_ = false;
            break;
        }
        // The signed range reaches one further below zero: -9223372036854775808 fits, while the
        // same magnitude without the minus needs the unsigned type. "-0" is not noted as negative.
        const std::uint64_t limit = parsed.negative ? (1ULL << 63) : (1ULL << 63) - 1;
        noteInteger(parsed.negative && parsed.magnitude != 0, parsed.magnitude <= limit, true);
        break;
    }
    case Reading::Date:
        anyDate_ = true;
        break;
    case Reading::Time:
        anyOther_ = true;
        break;
    case Reading::Text:
        anyOther_ = true;
        if (isLogicalWord(v.text)) {
            anyLogicalWord_ = true;
            logicalLike = true;
        }
        break;
    }
    allLogicalLike_ = allLogicalLike_ && logicalLike;
}

ColumnInfo ColumnTally::result() const
{
    ColumnInfo info;
    // One plain text or time of day is enough for a text column, and so is a date beside a number
    // or logical. Blanks beside dates are allowed.
    if (anyOther_ || (anyDate_ && (anyNumber_ || anyLogical_))) {
        info.kind = ColumnKind::Text;
        info.logicalTexts = anyLogicalWord_ && allLogicalLike_;
    } else if (anyDate_) {
        info.kind = ColumnKind::Date;
    } else if (anyLogical_ && !anyNumber_ && !anyEmpty_) {
        // With a blank among them, logicals fall to the numeric kind instead and print as "1.0"
        // and "0.0".
        info.kind = ColumnKind::Logical;
    } else {
        info.kind = ColumnKind::Numeric;
        // A blank puts the whole column into float form, so 12 reads "12.0". So does a mix of
        // negatives and values past the signed range, which no single 64-bit type holds.
        info.integerForm = !anyEmpty_ && allIntegral_ && !anyOutOfRange_ && !(anyNegative_ && anyAboveInt64_);
    }
    return info;
}

// -------------------------------------------------------------- cell text

namespace {

QString logicalText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A text column keeps every value in its own form.
QString textColumnText(const CellValue &v, Reading r, const ColumnInfo &col, bool date1904)
{
    switch (r) {
    case Reading::Empty:
        return QStringLiteral("nan");
    case Reading::Logical:
        return logicalText(v.number != 0.0);
    case Reading::Integral:
        return integralText(v.number);
    case Reading::Float:
        return floatRepr(v.number);
    case Reading::Date:
    case Reading::Time:
        // The optional holds a value here, because classify gives Date or Time only after
        // excelMoment found a moment for the same serial and date1904.
        return momentText(*excelMoment(v.number, date1904));
    case Reading::NumberText:
    case Reading::Text: {
        bool b = false;
        if (col.logicalTexts && isLogicalWord(v.text, &b))
            return logicalText(b);
        return v.text;
    }
    }
    return v.text;
}

// Integer form of a numeric column: "12" rather than "12.0".
std::optional<QString> integerFormText(const CellValue &v, Reading r, const PlainNumber &parsed)
{
    switch (r) {
    case Reading::Logical:
        return QString(v.number != 0.0 ? QLatin1Char('1') : QLatin1Char('0'));
    case Reading::Integral:
        // The bounds come before the casts, which are undefined for a double out of range. 2^63
        // takes the unsigned path below and prints as 9223372036854775808.
        if (v.number >= -kTwoPow63 && v.number < kTwoPow63)
            return integralText(v.number);
        if (v.number >= 0 && v.number < kTwoPow64)
            return unsignedText(static_cast<std::uint64_t>(v.number), false);
        return std::nullopt;
    case Reading::NumberText:
        // Printed from the parsed magnitude, not the double: "007" gives "7", and 9007199254740993
        // keeps its last digit.
        if (parsed.digitsOnly && parsed.magnitudeFits)
            return unsignedText(parsed.magnitude, parsed.negative);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QString> numericColumnText(const CellValue &v, Reading r, const PlainNumber &parsed,
                                         const ColumnInfo &col)
{
    if (r == Reading::Empty)
        return QStringLiteral("nan");
    if (col.integerForm)
        if (auto t = integerFormText(v, r, parsed))
            return t;
    switch (r) {
    case Reading::Logical:
        return QString(v.number != 0.0 ? QStringLiteral("1.0") : QStringLiteral("0.0"));
    case Reading::Integral:
        // An integral number cell is an integer first: -0.0 reads "0.0".
        return floatRepr(v.number == 0.0 ? 0.0 : v.number);
    case Reading::Float:
        return floatRepr(v.number);
    case Reading::NumberText:
        return floatRepr(parsed.value);
    default:
        // A date, time or text met in a numeric column: cellText then falls back to the value's
        // own form.
        return std::nullopt;
    }
}

} // namespace

QString cellText(const CellValue &v, const ColumnInfo &col, bool date1904)
{
    // The common case first: a text in a text column reads as stored.
    if (v.type == CellType::Text && col.kind == ColumnKind::Text) {
        // Gives what classify and textColumnText would give, without trying to parse the text as a
        // number. The two paths have to stay in step.
        if (isEmptyReadingText(v.text))
            return QStringLiteral("nan");
        bool b = false;
        if (col.logicalTexts && isLogicalWord(v.text, &b))
            return logicalText(b);
        return v.text;
    }
    PlainNumber parsed;
    const Reading r = classify(v, date1904, parsed);
    switch (col.kind) {
    case ColumnKind::Numeric:
        if (auto t = numericColumnText(v, r, parsed, col))
            return *t;
        break;
    case ColumnKind::Logical:
        if (r == Reading::Logical)
            return logicalText(v.number != 0.0);
        break;
    case ColumnKind::Date:
        // Real dates leave the switch and are printed by textColumnText; a blank is handled here
        // because it reads "NaT" in a date column, not "nan".
        if (r == Reading::Empty)
            return QStringLiteral("NaT");
        break;
    case ColumnKind::Text:
        break;
    }
    // Text columns, and values that do not fit the kind they were given.
    return textColumnText(v, r, col, date1904);
}

CellValue asReadInColumn(const CellValue &v, const ColumnInfo &col, bool date1904)
{
    // Only a numeric column changes values; elsewhere a value is kept or,
    // when it reads as empty, emptied.
    if (col.kind != ColumnKind::Numeric)
        return isEmptyValue(v) ? CellValue::empty() : v;
    PlainNumber parsed;
    const Reading r = classify(v, date1904, parsed);
    if (r == Reading::Empty)
        return CellValue::empty();
    switch (r) {
    case Reading::Logical:
    case Reading::Integral:
    case Reading::Float:
        // Logicals become 1 or 0, and a date serial without a calendar date, which reads as Float,
        // becomes a plain number.
        return CellValue::ofNumber(v.number);
    case Reading::NumberText:
        return CellValue::ofNumber(parsed.value);
    default:
        // Dates, times and words keep their own type even though the column is numeric.
        return v;
    }
}

} // namespace tabrix
