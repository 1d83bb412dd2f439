/*
 * Judges the limits of one parameter record at a time and writes at most one line for it.
 * apply_rules wraps the texts in a RecordView and runs byteRange or bitRange, whose steps each
 * return a Verdict; the first that is not empty ends the record. Both test the bit columns and the
 * value, let limitPrechecks split the limits into two Sides, and then choose a rule by display
 * format. The view also holds the placeholders the patterns quote, so a step must set them before
 * it builds its line. A text that cannot be read as a number throws a Failure instead of giving a
 * verdict.
 */
#include "cell_text.h"
#include "line_text.h"
#include "checks/parameters/range_proof.h"

#include "errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabrix::range_proof {

// ---------------------------------------------------------------------------
// Character sets, display formats, limits, bounds

bool in_digits(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool in_bin_num(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('1');
}

// Only tests membership: a minus in the wrong place, as in "1-2", passes here and is left to the
// reading of the number.
bool in_dec_num(QChar c)
{
    return c == QLatin1Char('-') || in_digits(c);
}

bool in_float_num(QChar c)
{
    return in_dec_num(c) || c == QLatin1Char('.');
}

// Lower-case a to f are outside the set. hexNotation tests for upper case first, so those get the
// line about case and not the one about characters.
bool in_hex_num(QChar c)
{
    return in_digits(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Returns a null string when all characters are in the set, which callers test with isNull.
QString first_outside(QStringView text, bool (*inSet)(QChar))
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (inSet(text[i]))
            continue;
        // A character beyond the basic plane takes two QChars; both are returned, so that the line
        // does not quote half of it.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.mid(i, pair ? 2 : 1).toString();
    }
    return QString();
}

// Only the first two characters decide, so "十六进制" is Hex and "十进制" is Decimal. A shorter text
// matches nothing and is Unknown.
DisplayKind display_kind(const QString &displayFormat)
{
    const QStringView head = QStringView(displayFormat).left(2);
    if (head == u"二进")
        return DisplayKind::Binary;
    if (head == u"十进")
        return DisplayKind::Decimal;
    if (head == u"浮点")
        return DisplayKind::Float;
    if (head == u"十六")
        return DisplayKind::Hex;
    if (head == u"其他")
        return DisplayKind::Other;
    return DisplayKind::Unknown;
}

namespace {

// A limit is out of normal form only when its leading > or < is not followed by "=". A lone ">" is
// out of it too, as midRef then yields an empty text.
bool inNormalForm(const QString &limit)
{
    const bool signOnly = limit.startsWith(QLatin1Char('>')) || limit.startsWith(QLatin1Char('<'));
    return !signOnly || limit.midRef(1, 1) == QLatin1String("=");
}

} // namespace

// Puts a space after a bare sign: ">5" becomes "> 5", while ">=5" stays. The number then starts at
// index 2 in both cases, which limitPrechecks relies on.
QString normal_limit(const QString &limit)
{
    if (inNormalForm(limit))
        return limit;
    // Uninitialized is allowed because each place is written below: the sign, the space and the
    // remaining size - 1 characters. The limit is not empty here, since an empty one counts as
    // normal and has already been returned.
    QString normal(limit.size() + 1, Qt::Uninitialized);
    QChar *out = normal.data();
    *out++ = limit.front();
    *out++ = QLatin1Char(' ');
    std::copy(limit.begin() + 1, limit.end(), out);
    return normal;
}

namespace {

constexpr std::size_t kInfinitelyMany = std::size_t(-1);

// The bits x needs as an unsigned number, a fraction counting as the next
// integer up: 0 when x is not positive, kInfinitelyMany for infinity. The
// bits an integer needs are counted without making a copy of it.
std::size_t bitsNeeded(const Number &x)
{
    if (x.isInteger()) {
        const mpz_class &whole = x.integer();
        // The sign must be tested first: mpz_sizeinbase ignores it and gives 1 for zero. For 5
        // (binary 101) the result is 3.
        return sgn(whole) <= 0 ? 0 : mpz_sizeinbase(whole.get_mpz_t(), 2);
    }
    const double d = x.toDouble();
    // NaN, infinity and values up to zero leave before the conversion below, which needs a finite
    // number.
    if (std::isnan(d) || d <= 0)
        return 0;
    if (std::isinf(d))
        return kInfinitelyMany;
    // Rounding up keeps the comparison exact for fractions: 7.2 is above 7, the largest value of 3
    // bits, and as 8 it needs 4 bits.
    const mpz_class whole(std::ceil(d));
    return mpz_sizeinbase(whole.get_mpz_t(), 2);
}

} // namespace

// With 8 bits, 255 needs 8 and fits while 256 needs 9 and does not. Zero and negative numbers fit
// any width; infinity fits none.
bool exceeds_bits(const Number &x, const mpz_class &bits)
{
    // x > 2^bits - 1 exactly when x is positive and needs more than `bits`
    // bits.
    const std::size_t needed = bitsNeeded(x);
    if (needed == 0)
        return false;
    if (needed == kInfinitelyMany)
        return true;
    return cmp(bits, static_cast<unsigned long>(needed)) < 0;
}

bool bit_is_empty(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("/") || isEmptyCellText(text);
}

// ---------------------------------------------------------------------------
// RecordView

RecordView::RecordView(const ParameterTexts &p) : p_(p)
{
}

// Replaces the value of a name already set, so the same placeholder can be used for the lower and
// then the upper limit.
void RecordView::set(const QString &name, const QString &value)
{
    for (auto &[key, held] : values_) {
        if (key == name) {
            held = value;
            return;
        }
    }
    values_.append({name, value});
}

// Values set by the rules come first and hide the record's own fields; this is how a limit in
// normal form gets quoted in place of the original text. An unknown name gives nothing.
std::optional<QString> RecordView::value(QStringView name) const
{
    for (const auto &[key, held] : values_)
        if (key == name)
            return held;
    // {n} is known only after byteCount() has run, so a rule must ask for the count before it
    // fills a pattern that quotes it.
    if (byteCount_ && name == u"n")
        return QString::fromStdString((*byteCount_)->get_str(10));
    using F = ParamField;
    static const std::pair<QStringView, ParamField> kFields[] = {
        {u"code", F::Code},          {u"value_type", F::ValueType}, {u"value", F::Value},
        {u"start_bit", F::StartBit}, {u"end_bit", F::EndBit},       {u"display", F::DisplayFormat},
        {u"lower", F::Lower},        {u"upper", F::Upper},          {u"luhao", F::Luhao},
    };
    for (const auto &[key, field] : kFields)
        if (key == name)
            return p_[field];
    return std::nullopt;
}

// Prefers the count that came with the texts and otherwise works it out from the 路号, once. Because
// this waits for the first request, a record that ends earlier does not have its 路号 read here.
const mpz_class &RecordView::byteCount()
{
    if (!byteCount_) {
        if (!p_.byteCount)
            ownByteCount_ = luhao_byte_count(p_[ParamField::Luhao]);
        byteCount_ = p_.byteCount ? &*p_.byteCount : &ownByteCount_;
    }
    return **byteCount_;
}

bool RecordView::isExtraValueRow() const
{
    return p_[ParamField::Code].startsWith(QLatin1String("Multivalued"));
}

bool RecordView::withoutFormula() const
{
    return p_[ParamField::Formula] == QLatin1String("/");
}

QString RecordView::fill(QStringView pattern) const
{
    return named_line_text(pattern, [this](QStringView name) { return value(name); });
}

void RecordView::failToRead(NumberMode mode, const QString &what) const
{
    const QString kind = mode == NumberMode::Integer ? QStringLiteral("整数") : QStringLiteral("数字");
    throw Failure(fill(u"参数代号'{code}'的") + what + QStringLiteral("无法读作") + kind);
}

// Tells whether x is above the largest unsigned value the bytes of the 路号 hold. For n = 2 the
// bound is 16 bits: 65535 passes and 65536, which needs 17, does not. A count below 1 has no bound
// and throws.
bool RecordView::exceedsByteBound(const Number &x)
{
    const mpz_class &n = byteCount();
    if (n < 1)
        throw Failure(fill(u"参数代号'{code}'的路号'{luhao}'的字节数为{n}，无法求出路号所能容纳的最大值"));
    // The bound of a usual 路号 is counted in a machine word.
    constexpr long kWordCounted = std::numeric_limits<long>::max() / 8;
    // Below this limit 8 * n cannot overflow a long. Larger counts take the slower way with a
    // bound kept in byteBits_.
    if (n.fits_slong_p() && n.get_si() < kWordCounted) {
        const std::size_t needed = bitsNeeded(x);
        return needed == kInfinitelyMany || needed > std::size_t(8 * n.get_si());
    }
    if (!byteBits_)
        byteBits_ = 8 * n;
    return exceeds_bits(x, *byteBits_);
}

void RecordView::write(ReportSink &sink, const Verdict &verdict) const
{
    if (verdict)
        sink.line(verdict->text, p_.cell(verdict->field));
}

// Each record gets a fresh view, so placeholders and the byte count of one record cannot leak into
// the lines of the next.
void apply_rules(ReportSink &sink, const ParameterTexts &p, Verdict (*rules)(RecordView &))
{
    RecordView r(p);
    r.write(sink, rules(r));
}

// ---------------------------------------------------------------------------
// Bit fields

bool is_slash(const QString &text)
{
    return text == QLatin1String("/");
}

Verdict bits_not_slash(RecordView &r)
{
    using F = ParamField;
    if (!is_slash(r[F::StartBit]))
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'应该为'/'");
    if (!is_slash(r[F::EndBit]))
        return r.at(F::EndBit, u"参数代号'{code}'的结束位'{end_bit}'应该为'/'");
    return std::nullopt;
}

// An empty text, "/" and an empty cell all count as missing, which keeps them away from read_bit.
Verdict bits_missing(RecordView &r)
{
    using F = ParamField;
    if (bit_is_empty(r[F::StartBit]))
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'为空，与值类型'{value_type}'不匹配");
    if (bit_is_empty(r[F::EndBit]))
        return r.at(F::EndBit, u"参数代号'{code}'的结束位'{end_bit}'为空，与值类型'{value_type}'不匹配");
    return std::nullopt;
}

Verdict bits_out_of_place(RecordView &r, const mpz_class &start, const mpz_class &end)
{
    using F = ParamField;
    // The order of the bits is judged before their size, so a record wrong in both ways gets the
    // line about order. For the size, n = 2 allows start bits up to 15 and reports 16.
    if (start < end)
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'小于结束位'{end_bit}'");
    // From here on n >= 1, since a start bit of digits is never negative.
    if (start >= 8 * r.byteCount())
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'超过路号字节数'{n}'");
    return std::nullopt;
}

mpz_class read_bit(const RecordView &r, ParamField field, const QString &word)
{
    return r.readNumber(r[field], NumberMode::Integer, [&] { return line_text(u"%1'%2'").arg(word, r[field]); })
        .integer();
}

// ---------------------------------------------------------------------------
// Limits

namespace {

using F = ParamField;

// One limit of a record. Patterns name it {side} (下限 or 上限) and quote it
// as {limit}.
struct Side {
    ParamField field;
    QString word;  // 下限, 上限
    QString name;  // the placeholder holding its quoted text: lower, upper
    const QString *given; // the record's text
    QString normal;       // its normal form, when that differs (from the last pre-check on)
    // This view and the next point into text() and own nothing, so neither `given` nor `normal`
    // may change once they are set.
    QStringView part;     // number part of the normal form (in `text()`)
    QStringView digits;   // number part without its notation letter ("H", "b")

    // As passed, in normal form from the last pre-check on. The record's
    // own text is not copied: most limits are in normal form already.
    const QString &text() const { return normal.isNull() ? *given : normal; }
};

using Sides = std::array<Side, 2>; // lower, upper

// Both placeholders must be set before at() fills the pattern. The name is "lower" or "upper",
// which value() knows, so the dereference finds a text.
Finding sideAt(RecordView &r, const Side &side, QStringView pattern)
{
    r.set(QStringLiteral("side"), side.word);
    r.set(QStringLiteral("limit"), *r.value(side.name));
    return r.at(side.field, pattern);
}

// {c} is the offending character of a limit.
Verdict firstBadCharacter(RecordView &r, const Side &side, QStringView text, bool (*inSet)(QChar),
                          QStringView pattern)
{
    const QString c = first_outside(text, inSet);
    if (c.isNull())
        return std::nullopt;
    r.set(QStringLiteral("c"), c);
    return sideAt(r, side, pattern);
}

QString quotedSide(const Side &side, const RecordView &r)
{
    return line_text(u"%1'%2'").arg(side.word, *r.value(side.name));
}

// Limit pre-checks shared by both range proofreaders. Nothing: go on with
// the display format, both limits in normal form in `sides`. A verdict: the
// record ends with it (an empty one passes the record without a line).
std::optional<Verdict> limitPrechecks(RecordView &r, Sides &sides)
{
    sides = {Side{F::Lower, QStringLiteral("下限"), QStringLiteral("lower"), &r[F::Lower], {}, {}, {}},
             Side{F::Upper, QStringLiteral("上限"), QStringLiteral("upper"), &r[F::Upper], {}, {}, {}}};

    if (may_hold_cr_or_space(sides[0].text()) || may_hold_cr_or_space(sides[1].text())) {
        // Both limits are searched for carriage returns before either is searched for spaces, so a
        // carriage return in the upper limit wins over a space in the lower.
        for (const Side &s : sides)
            if (s.text().contains(QLatin1Char('\r')))
                return sideAt(r, s, u"参数代号'{code}'的{side}中包含换行符");
        for (const Side &s : sides)
            if (s.text().contains(QLatin1Char(' ')))
                return sideAt(r, s, u"参数代号'{code}'的{side}'{limit}'中包含空格");
    }

    const bool lowerSlash = is_slash(sides[0].text());
    const bool upperSlash = is_slash(sides[1].text());
    // Leaving out both limits is open to Hex alone; with Other, a "/" falls through to the general
    // test below. The empty Verdict returned here ends the record quietly, whereas nullopt would
    // let it go on.
    if (display_kind(r[F::DisplayFormat]) == DisplayKind::Hex) {
        // A hexadecimal parameter may be left without limits, but not half.
        if (lowerSlash && upperSlash)
            return Verdict{};
        if (lowerSlash || upperSlash)
            return sideAt(r, sides[lowerSlash ? 0 : 1], u"参数代号'{code}'的值类型'{value_type}'显示格式为十六进制，但{side}为'/'");
    }
    for (const Side &s : sides)
        if (is_slash(s.text()))
            return sideAt(r, s, u"参数代号'{code}'的值类型'{value_type}'，但{side}为'/'");

    // After these two tests both limits are known to be non-empty and to begin with their sign, as
    // the splitting below expects.
    if (!sides[0].text().startsWith(QLatin1Char('>')))
        return r.at(F::Lower, u"参数代号'{code}'的下限'{lower}'不是以'大于号&gt;'开始");
    if (!sides[1].text().startsWith(QLatin1Char('<')))
        return r.at(F::Upper, u"参数代号'{code}'的上限'{upper}'不是以'小于号&lt;'开始");

    for (Side &s : sides) {
        // A limit already in normal form is quoted as the record's text.
        if (!inNormalForm(*s.given)) {
            s.normal = normal_limit(*s.given);
            // Later lines quote this form through {lower}, {upper} and {limit}: ">5" appears as ">
            // 5".
            r.set(s.name, s.normal);
        }
        // For ">=0FH" the part is "0FH" and the digits are "0F". A limit that is only a sign
        // leaves the part empty, and qMax keeps the length from going below zero. In decimal
        // formats the digits lack the last figure, so those rules use the part.
        s.part = QStringView(s.text()).mid(2);
        s.digits = s.part.left(qMax(qsizetype(0), s.part.size() - 1));
    }
    return std::nullopt;
}

// The order is partial: values that cannot be compared, such as NaN, are not greater, so they
// yield no line about order.
bool greater(const Number &a, const Number &b)
{
    return (a <=> b) == std::partial_ordering::greater;
}

mpz_class readHex(const RecordView &r, const Side &side)
{
    mpz_class value;
    const std::string digits = side.digits.toUtf8().toStdString();
    // A limit such as ">=H" passes the notation rules, as it has no digit outside the set, and
    // gets here with nothing to read.
    if (digits.empty() || value.set_str(digits, 16) != 0)
        throw Failure(r.fill(u"参数代号'{code}'的") + quotedSide(side, r) + QStringLiteral("没有可读的十六进制数字"));
    return value;
}

// Both limits end in the notation letter (`missingPattern` when one does
// not), then the digits before it of both stay in the set.
Verdict notationLetterAndDigits(RecordView &r, const Sides &sides, QChar letter, QStringView missingPattern,
                                bool (*inSet)(QChar), QStringView characterPattern)
{
    for (const Side &s : sides)
        if (!s.text().endsWith(letter))
            return sideAt(r, s, missingPattern);
    for (const Side &s : sides)
        if (auto v = firstBadCharacter(r, s, s.digits, inSet, characterPattern))
            return v;
    return std::nullopt;
}

} // namespace

// Anything without a lower-case form, such as digits, counts as upper case. Plain ASCII is settled
// without a copy; the rest is compared with its toUpper().
bool is_upper_case(QStringView text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x80 && !(c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
    if (plain)
        return true;
    const QString whole = text.toString();
    return whole == whole.toUpper();
}

namespace {

// The upper-case, "H" and hexadecimal digit rules of a hexadecimal (or
// other) range.
Verdict hexNotation(RecordView &r, const Sides &sides)
{
    // Case is judged on the whole part, letter included, so "0fh" is reported for its case before
    // the missing "H" or the digits are looked at.
    for (const Side &s : sides)
        if (!is_upper_case(s.part))
            return sideAt(r, s, u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'未大写");
    return notationLetterAndDigits(
        r, sides, QLatin1Char('H'), u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'后未添加'H'",
        in_hex_num, u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'字符'{c}'取值超过'0~F'");
}

// ---------------------------------------------------------------------------
// Byte range

// Decimal and floating-point limits of a byte range.
Verdict byteNumbers(RecordView &r, const Sides &sides, bool (*inSet)(QChar), NumberMode mode,
                    QStringView characterPattern)
{
    // The characters of both limits are tested before either is read, so a stray character is
    // reported as a line and does not become a failed reading.
    for (const Side &s : sides)
        if (auto v = firstBadCharacter(r, s, s.part, inSet, characterPattern))
            return v;
    std::array<Number, 2> numbers;
    for (int i = 0; i < 2; ++i) {
        numbers[i] = r.readNumber(sides[i].part, mode, [&] { return quotedSide(sides[i], r); });
        // The bound is asked for first: without one the run ends, formula or not.
        if (r.exceedsByteBound(numbers[i]) && r.withoutFormula())
            return sideAt(r, sides[i], u"参数代号'{code}'的{side}'{limit}'超过路号的字节数'{n}'");
    }
    if (greater(numbers[0], numbers[1]))
        return r.at(F::Upper, u"参数代号'{code}'的上限'{upper}'小于下限'{lower}'");
    return std::nullopt;
}

Verdict byteHex(RecordView &r, const Sides &sides)
{
    if (auto v = hexNotation(r, sides))
        return v;
    // Counts written digits, two to a byte, and not the value: with n = 2, "0FFFFH" has five
    // digits and is reported although its value fits 16 bits. A record with a formula is not held
    // to the width.
    if (r.withoutFormula()) {
        for (const Side &s : sides)
            if (mpz_class(long(s.digits.size())) > 2 * r.byteCount())
                return sideAt(r, s, u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'超过路号的字节数'{n}'");
    }
    if (readHex(r, sides[0]) > readHex(r, sides[1]))
        return r.at(F::Upper, u"参数代号'{code}'的显示格式为'{display}'，但上限'{upper}'小于下限'{lower}'");
    return std::nullopt;
}

// A display format of no known kind: integers in order, no width.
Verdict byteOtherFormat(RecordView &r, const Sides &sides)
{
    for (const Side &s : sides)
        if (auto v = firstBadCharacter(r, s, s.part, in_dec_num,
                                       u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'字符'{c}'取值超过'0~9'"))
            return v;
    const Number lower = r.readNumber(sides[0].part, NumberMode::Integer, [&] { return quotedSide(sides[0], r); });
    const Number upper = r.readNumber(sides[1].part, NumberMode::Integer, [&] { return quotedSide(sides[1], r); });
    if (greater(lower, upper))
        return r.at(F::Upper, u"参数代号'{code}'的显示格式为'{display}'，但上限'{upper}'小于下限'{lower}'");
    return std::nullopt;
}

// Rows whose code starts with "Multivalued" may carry a value of their own.
Verdict valueMustBeSlash(RecordView &r)
{
    if (!is_slash(r[F::Value]) && !r.isExtraValueRow())
        return r.at(F::Value, u"参数代号'{code}'的值类型'{value_type}'，但值'{value}'却不是'/'");
    return std::nullopt;
}

Verdict byteRange(RecordView &r)
{
    if (auto v = bits_not_slash(r))
        return v;
    if (auto v = valueMustBeSlash(r))
        return v;

    Sides sides;
    // `stop` says whether to end the record, not whether there is a line: the verdict in it may be
    // empty.
    if (auto stop = limitPrechecks(r, sides))
        return *stop;

    switch (display_kind(r[F::DisplayFormat])) {
    case DisplayKind::Binary:
        return r.at(F::DisplayFormat, u"参数代号'{code}'的显示格式'{display}'与值类型'{value_type}'不匹配");
    case DisplayKind::Decimal:
        return byteNumbers(r, sides, in_dec_num, NumberMode::Integer,
                           u"参数代号'{code}'的{side}'{limit}'字符'{c}'取值超过'0~9'");
    case DisplayKind::Float:
        return byteNumbers(r, sides, in_float_num, NumberMode::Decimal,
                           u"参数代号'{code}'的{side}'{limit}'字符'{c}'取值超过'0~9'和'.'");
    case DisplayKind::Hex:
    case DisplayKind::Other:
        return byteHex(r, sides);
    // A format of no known kind is no fault for a byte range; it falls back to plain integers,
    // whereas bitRange reports it.
    case DisplayKind::Unknown:
        break;
    }
    return byteOtherFormat(r, sides);
}

// ---------------------------------------------------------------------------
// Bit range

constexpr char16_t kBitFieldExceeded[] =
    u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'超过起始位'{start_bit}'到结束位'{end_bit}'";

Verdict bitBinary(RecordView &r, const Sides &sides, const mpz_class &width)
{
    if (auto v = notationLetterAndDigits(
            r, sides, QLatin1Char('b'), u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'后未添加'b'",
            in_bin_num, u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'字符{c}取值超过0~1"))
        return v;
    // Written digits count here, leading zeros included: a field 3 bits wide takes "101b" but not
    // "0001b".
    for (const Side &s : sides)
        if (mpz_class(long(s.digits.size())) > width)
            return sideAt(r, s, kBitFieldExceeded);
    return std::nullopt;
}

Verdict bitNumbers(RecordView &r, const Sides &sides, const mpz_class &width, bool (*inSet)(QChar),
                   NumberMode mode, QStringView characterPattern)
{
    for (const Side &s : sides)
        if (auto v = firstBadCharacter(r, s, s.part, inSet, characterPattern))
            return v;
    std::array<Number, 2> numbers;
    for (int i = 0; i < 2; ++i) {
        numbers[i] = r.readNumber(sides[i].part, mode, [&] { return quotedSide(sides[i], r); });
        // Applies with or without a formula, unlike the byte range. A negative limit needs no bits
        // and so never exceeds the field.
        if (exceeds_bits(numbers[i], width))
            return sideAt(r, sides[i], kBitFieldExceeded);
    }
    if (greater(numbers[0], numbers[1]))
        return r.at(F::Upper, u"参数代号'{code}'的显示格式为'{display}'，但上限'{upper}'小于下限'{lower}'");
    return std::nullopt;
}

Verdict bitHex(RecordView &r, const Sides &sides, const mpz_class &width)
{
    if (auto v = hexNotation(r, sides))
        return v;
    std::array<mpz_class, 2> numbers;
    for (int i = 0; i < 2; ++i) {
        numbers[i] = readHex(r, sides[i]);
        // The value counts here, not the number of digits: "0FFH" fits 8 bits, as 255 needs just
        // 8.
        if (exceeds_bits(Number(numbers[i]), width))
            return sideAt(r, sides[i], kBitFieldExceeded);
    }
    if (numbers[0] > numbers[1])
        return r.at(F::Upper, u"参数代号'{code}'的显示格式为'{display}'，但上限'{upper}'小于下限'{lower}'");
    return std::nullopt;
}

// Missing bits are ruled out before they are read, and a start below the end before the width is
// taken from them.
Verdict bitRange(RecordView &r)
{
    if (auto v = bits_missing(r))
        return v;
    const mpz_class start = read_bit(r, F::StartBit, QStringLiteral("起始位"));
    const mpz_class end = read_bit(r, F::EndBit, QStringLiteral("结束位"));
    if (auto v = bits_out_of_place(r, start, end))
        return v;
    if (auto v = valueMustBeSlash(r))
        return v;

    Sides sides;
    if (auto stop = limitPrechecks(r, sides))
        return *stop;

    // Both ends belong to the field: bits 7 to 4 are 7 - 4 + 1 = 4 wide. The start is not below
    // the end here, so the width is at least 1.
    const mpz_class width = start - end + 1;
    switch (display_kind(r[F::DisplayFormat])) {
    case DisplayKind::Binary:
        return bitBinary(r, sides, width);
    case DisplayKind::Decimal:
        return bitNumbers(r, sides, width, in_dec_num, NumberMode::Integer,
                          u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'字符'{c}'取值超过'0~9'");
    case DisplayKind::Float:
        return bitNumbers(r, sides, width, in_float_num, NumberMode::Decimal,
                          u"参数代号'{code}'的显示格式为'{display}'，但{side}'{limit}'字符'{c}'取值超过'0~9'和'.'");
    case DisplayKind::Hex:
    case DisplayKind::Other:
        return bitHex(r, sides, width);
    case DisplayKind::Unknown:
        break;
    }
    return r.at(F::DisplayFormat, u"参数代号'{code}'的显示格式'{display}'与值类型'{value_type}'不匹配");
}

} // namespace

void byterange_proofreader(ReportSink &sink, const ParameterTexts &p)
{
    apply_rules(sink, p, byteRange);
}

void bitrange_proofreader(ReportSink &sink, const ParameterTexts &p)
{
    apply_rules(sink, p, bitRange);
}

} // namespace tabrix::range_proof
