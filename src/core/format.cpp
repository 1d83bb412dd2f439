/*
 * Reads and writes the values that report lines are built from: byte ranges, numbers, quoted lists
 * and sets. Range texts are cut into views first and turned into strings or counts only where a
 * caller asks for them. Number holds either an exact integer or a double, and parsing, comparison
 * and output each keep integers exact whatever their size. The list and set writers share
 * quote_item, so an item looks the same in both.
 */
#include "format.h"

#include "cell_text.h"

#include "errors.h"
#include "line_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace tabrix {

// ---------------------------------------------------------------------------

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of up to 9 decimal digits: it fits a long on every platform.
long shortDigitsValue(QStringView digits)
{
    long value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

mpz_class digitsToInteger(QStringView digits)
{
    // The explicit base 10 matters: with GMP's default base a leading zero would make the digits
    // octal.
    return mpz_class(digits.toString().toStdString(), 10);
}

// A 路号 cut at its dashes, as views into the cell text.
struct LuhaoPieces {
    // The views stay valid only while the text they were cut from lives unchanged.
    QStringView start;
    QStringView end;
    bool countable = false; // one dash between decimal digits only
};

// Cuts at the first dash and stops at a second: "1-2-3" gives "1" and "2-3" and is not countable.
// Without a dash both ends are the whole text. "5-" throws, because its only other characters are
// digits and one end is missing, while "a-" is returned as not countable.
LuhaoPieces luhaoPieces(const QString &text)
{
    // One pass over the (short) text: where the first dash is, whether there
    // is another, and whether everything else is a decimal digit.
    const QStringView view(text);
    qsizetype firstDash = -1;
    bool digitsOnly = true;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (c == QLatin1Char('-')) {
            if (firstDash >= 0)
                return {view.left(firstDash), view.mid(firstDash + 1)};
            firstDash = i;
        } else if (!isAsciiDigit(c)) {
            digitsOnly = false;
        }
    }
    if (firstDash < 0)
        return {view, view};
    const QStringView start = view.left(firstDash);
    const QStringView end = view.mid(firstDash + 1);
    if (!digitsOnly)
        return {start, end};
    if (start.isEmpty() || end.isEmpty())
        throw Failure(line_text(u"路号'%1'的起止字节缺少数字，无法计算字节数").arg(text));
    return {start, end, true};
}

// Both ends are included: "3-10" gives 10 - 3 + 1 = 8, and "5-5" gives 1. A text that is not
// countable gives 0.
mpz_class byteCountOf(const LuhaoPieces &p)
{
    if (!p.countable)
        return 0;
    // Byte numbers are short: up to 9 digits each, the count fits a long.
    if (p.start.size() <= 9 && p.end.size() <= 9)
        return mpz_class(shortDigitsValue(p.end) - shortDigitsValue(p.start) + 1);
    return digitsToInteger(p.end) - digitsToInteger(p.start) + 1;
}

} // namespace

LuhaoParts luhao_format(const QString &text)
{
    const LuhaoPieces p = luhaoPieces(text);
    // With a dash the start is shorter than the text, so equal sizes can only mean that there is
    // none.
    if (p.start.size() == text.size())
        return {text, text, 0}; // no dash: the text is both ends, shared
    return {p.start.toString(), p.end.toString(), byteCountOf(p)};
}

LuhaoPieceViews luhao_piece_views(const QString &text)
{
    const LuhaoPieces p = luhaoPieces(text);
    return {p.start, p.end, byteCountOf(p)};
}

mpz_class luhao_byte_count(const QString &text)
{
    return byteCountOf(luhaoPieces(text));
}

// "a/b/c" gives 3 and "c". Without a slash lastIndexOf gives -1, so the cut starts at 0 and the
// result is 1 and the whole text.
ParaParts para_truncate(const QString &text)
{
    // As splitting at every "/" would give, without the list.
    return {int(text.count(QLatin1Char('/'))) + 1, QStringView(text).mid(text.lastIndexOf(QLatin1Char('/')) + 1)};
}

// ---------------------------------------------------------------------------
// Number

Number::Number(long long v)
{
    // GMP takes a long but no long long, and long has only 32 bits on some platforms; values
    // beyond it go through decimal text.
    if (v >= LONG_MIN && v <= LONG_MAX)
        value_ = mpz_class(static_cast<long>(v));
    else
        value_ = mpz_class(std::to_string(v), 10);
}

double Number::toDouble() const
{
    if (const double *d = std::get_if<double>(&value_))
        return *d;
    // mpz_get_d truncates; go through the decimal text for correct rounding.
    const std::string s = integer().get_str(10);
    double out = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars leaves `out` untouched when the value is out of range, so the infinity has to be
    // chosen here by sign.
    if (r.ec == std::errc::result_out_of_range)
        return sgn(integer()) < 0 ? -HUGE_VAL : HUGE_VAL;
    return out;
}

std::optional<long long> Number::toInt64() const
{
    // A Number held as a double gives nothing, even when its value is whole, such as 3.0.
    if (!isInteger())
        return std::nullopt;
    const mpz_class &v = integer();
    if (v.fits_slong_p() && sizeof(long) == sizeof(long long))
        return static_cast<long long>(v.get_si());
    // Where long is narrower than long long, the text decides: from_chars reports an integer that
    // does not fit, and the result is then empty.
    const std::string s = v.get_str(10);
    long long out = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    if (r.ec != std::errc())
        return std::nullopt;
    return out;
}


QString Number::toString() const
{
    if (isInteger())
        return QString::fromStdString(integer().get_str(10));
    return floatRepr(std::get<double>(value_));
}

bool operator==(const Number &a, const Number &b)
{
    // NaN compares as unordered, so it equals nothing, not even itself.
    return (a <=> b) == std::partial_ordering::equivalent;
}

// Mixed kinds are not compared by converting the integer: 9007199254740993 would round to
// 9007199254740992.0 and wrongly equal it.
std::partial_ordering operator<=>(const Number &a, const Number &b)
{
    auto fromCmp = [](int c) {
        return c < 0 ? std::partial_ordering::less
                     : c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent;
    };
    const double *da = std::get_if<double>(&a.value_);
    const double *db = std::get_if<double>(&b.value_);
    if (!da && !db)
        return fromCmp(cmp(a.integer(), b.integer()));
    if (da && db)
        return *da <=> *db;
    // Integer against double: compare exactly (mpz_cmp_d handles infinities).
    const double d = da ? *da : *db;
    // mpz_cmp_d has no defined result for NaN, so this test must come first.
    if (std::isnan(d))
        return std::partial_ordering::unordered;
    // The comparison is integer against double, so its sign is turned round when `a` is the
    // double.
    const int c = mpz_cmp_d((da ? b : a).integer().get_mpz_t(), d);
    return da ? fromCmp(-c) : fromCmp(c);
}

// ---------------------------------------------------------------------------
// parse_number

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A decimal-form text that std::from_chars could not hold: a magnitude too
// large for a double is infinite, one too small is zero.
double outOfRangeDecimal(const std::string &body, bool negative)
{
    const auto dot = body.find('.');
    const std::string whole = body.substr(0, dot);
    // A nonzero digit before the dot means a magnitude of at least 1, which can only have been too
    // large. "0." followed by 400 zeros and a 1 has none and becomes zero; so does a text that
    // starts with the dot.
    const bool large = whole.find_first_not_of('0') != std::string::npos;
    const double magnitude = large ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

// Accepts spaces and tabs around an optional minus, ASCII digits and, outside Integer mode, one
// dot. ".5" and "5." are numbers; "+5", "1e3", "- 5", "-" and an empty text are not. Without a dot
// the result is an exact integer, with one a double.
std::optional<Number> try_parse_number(QStringView text, NumberMode mode)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;

    const bool negative = from < to && text[from] == QLatin1Char('-');
    const qsizetype bodyFrom = negative ? from + 1 : from;
    int digits = 0;
    int dots = 0;
    for (qsizetype i = bodyFrom; i < to; ++i) {
        if (isAsciiDigit(text[i]))
            ++digits;
        else if (text[i] == QLatin1Char('.'))
            ++dots;
        else
            return std::nullopt;
    }
    if (digits == 0 || dots > 1 || (dots == 1 && mode == NumberMode::Integer))
        return std::nullopt;

    // Every character of the body is an ASCII digit or the dot.
    const qsizetype length = to - bodyFrom;
    // Eighteen nines stay below the 64-bit limit of about 9.22e18, whereas nineteen digits may
    // exceed it. Leading zeros count towards the length.
    if (dots == 0 && length <= 18) {
        // Fits a 64-bit integer: read without going through a string.
        long long v = 0;
        for (qsizetype i = bodyFrom; i < to; ++i)
            v = v * 10 + (text[i].unicode() - u'0');
        return Number(negative ? -v : v);
    }
    std::string body(std::size_t(length), '0');
    for (qsizetype i = 0; i < length; ++i)
        body[std::size_t(i)] = char(text[bodyFrom + i].unicode());
    if (dots == 0) {
        mpz_class v(body, 10);
        // Negating an mpz_class yields an expression object; the explicit mpz_class gives both
        // branches one type.
        return Number(negative ? mpz_class(-v) : v);
    }
    double v = 0;
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return Number(outOfRangeDecimal(body, negative));
    // The sign is applied after reading, so "-0.0" keeps its negative zero, while "-0" was already
    // returned as the integer 0.
    return Number(negative ? -v : v);
}

Number parse_number(const QString &text, NumberMode mode)
{
    if (auto n = try_parse_number(text, mode))
        return std::move(*n);
    const QString what = mode == NumberMode::Integer ? QStringLiteral("整数") : QStringLiteral("数字");
    throw Failure(line_text(u"无法将'%1'读作%2").arg(text, what));
}

// ---------------------------------------------------------------------------
// Lists and sets

QString quote_item(const ListItem &item)
{
    switch (item.kind) {
    case ListItem::Kind::Empty:
        return QStringLiteral("nan");
    case ListItem::Kind::Number:
        return item.text;
    case ListItem::Kind::Text:
        break;
    }
    const QString &t = item.text;
    const bool hasSingle = t.contains(QLatin1Char('\''));
    // Double quotes are used only when the text holds a single quote and no double one: it's
    // becomes "it's". With both kinds present, single quotes enclose the text and the inner ones
    // are escaped.
    const QChar quote = hasSingle && !t.contains(QLatin1Char('"')) ? QLatin1Char('"') : QLatin1Char('\'');
    QString out;
    out.reserve(t.size() + 2);
    out += quote;
    for (const QChar c : t) {
        // Backslashes are doubled so that a backslash followed by n in the text stays distinct
        // from an escaped line break.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == quote)
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    out += quote;
    return out;
}

namespace {

// Marks each string as text, so "12" is written in quotes, unlike a number item.
QList<ListItem> textItems(const QStringList &texts)
{
    QList<ListItem> items;
    items.reserve(texts.size());
    for (const QString &t : texts)
        items << ListItem::ofText(t);
    return items;
}

} // namespace

QString bracket_list(const QList<ListItem> &items)
{
    QStringList written;
    written.reserve(items.size());
    for (const ListItem &item : items)
        written << quote_item(item);
    return QLatin1Char('[') + written.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString bracket_list(const QStringList &texts)
{
    return bracket_list(textItems(texts));
}

QString brace_set(const QList<ListItem> &items)
{
    QStringList written;
    written.reserve(items.size());
    for (const ListItem &item : items)
        written << quote_item(item);
    // Sorting and removing duplicates work on the written forms: the number 1 and the text '1'
    // both stay, and 10 comes before 9. std::unique drops only neighbours, so the sort must come
    // first.
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    return QLatin1Char('{') + written.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString brace_set(const QStringList &texts)
{
    return brace_set(textItems(texts));
}

QString one_line(const QString &description)
{
    QString out = description;
    // The pair is replaced before the single characters; otherwise "a\r\nb" would get two spaces
    // instead of one.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace tabrix
