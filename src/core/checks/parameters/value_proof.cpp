/*
 * Judges a parameter's single value against the notation its display format calls for, then
 * against the width it may fill. Each entry point hands one rule function to apply_rules, and that
 * function returns at its first finding, so the order of the rules decides which line is written.
 * Within a rule function the bit fields come first, then the value's text, the limits, and last
 * the notation and width for the display format. Width is counted on digits with the notation
 * letter cut off, so a notation check has to pass before it.
 */
#include "cell_text.h"
#include "checks/parameters/value_proof.h"
#include "line_text.h"

namespace tabrix::value_proof {

using namespace range_proof;
using F = ParamField;

namespace {

// A "/" counts as no value here. Both rule functions run this before the notation rules, which
// therefore see at least one character.
bool valueIsEmpty(const QString &value)
{
    return value.isEmpty() || value == QLatin1String("/") || isEmptyCellText(value);
}

// The value's digits without its notation letter ("b", "H").
QStringView digitsOf(const QString &value)
{
    // Cuts the last character whatever it is, so "101b" gives "101"; qMax keeps an empty text from
    // giving a negative length. The view points into `value`, which must outlive it.
    return QStringView(value).left(qMax(0, value.size() - 1));
}

Verdict badCharacter(RecordView &r, QStringView text, bool (*inSet)(QChar), QStringView pattern)
{
    const QString c = first_outside(text, inSet);
    if (c.isNull())
        return std::nullopt;
    // Must be set before at() is called, because at() fills the pattern at once and a {c} without
    // a value ends the run.
    r.set(QStringLiteral("c"), c);
    return r.at(F::Value, pattern);
}

constexpr char16_t kBeyondBytes[] = u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'超过路号的字节数'{n}'";

// The notation rules both proofreaders share, each kind's checks before its
// width rule.
Verdict binaryNotation(RecordView &r, QStringView characterPattern)
{
    const QString &value = r[F::Value];
    // Tested before the digits are cut: without the letter, "102" would be judged as "10" and its
    // wrong digit missed.
    if (!value.endsWith(QLatin1Char('b')))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'后未添加'b'");
    return badCharacter(r, digitsOf(value), in_bin_num, characterPattern);
}

Verdict decimalNotation(RecordView &r)
{
    const QString &value = r[F::Value];
    if (auto v = badCharacter(r, value, in_dec_num,
                              u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~9'"))
        return v;
    // "0" alone passes, "07" does not.
    if (value.startsWith(QLatin1Char('0')) && value != QLatin1String("0"))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'却以'0'开头");
    return std::nullopt;
}

Verdict floatNotation(RecordView &r)
{
    // Has no rule on a leading zero, since "0.5" begins with one.
    return badCharacter(r, r[F::Value], in_float_num,
                        u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~9'和'.'");
}

Verdict hexNotation(RecordView &r)
{
    const QString &value = r[F::Value];
    // Comes before the other two rules, so "1fH" and "1Fh" both get the upper-case line, not one
    // about a wrong character or a missing "H".
    if (!is_upper_case(value))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'未大写");
    if (!value.endsWith(QLatin1Char('H')))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'后未添加'H'");
    return badCharacter(r, digitsOf(value), in_hex_num,
                        u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~F'");
}

Number readValue(const RecordView &r, NumberMode mode)
{
    return r.readNumber(r[F::Value], mode, [&] { return line_text(u"值'%1'").arg(r[F::Value]); });
}

// Compares as mpz_class because a limit derived from the byte count may be larger than a built-in
// integer holds. Leading zeros count as digits: "0001b" has four. A length equal to the limit
// passes.
bool moreDigitsThan(QStringView digits, const mpz_class &limit)
{
    return mpz_class(long(digits.size())) > limit;
}

Verdict notARange(RecordView &r)
{
    return r.at(F::DisplayFormat,
                u"参数代号'{code}'的显示格式为'{display}'，数据类型'{value_type}'应该为范围，且不应该填值'{value}'");
}

// A carriage return or a space in the value is refused before the value is
// judged.
Verdict breakOrSpaceInValue(RecordView &r)
{
    const QString &value = r[F::Value];
    // A quick filter that is also true for other low characters such as a tab, so the two exact
    // tests below still decide.
    if (!may_hold_cr_or_space(value))
        return std::nullopt;
    if (value.contains(QLatin1Char('\r')))
        return r.at(F::Value, u"参数代号'{code}'的值中包含换行符");
    if (value.contains(QLatin1Char(' ')))
        return r.at(F::Value, u"参数代号'{code}'的值'{value}'中包含空格");
    return std::nullopt;
}

// A decimal or floating-point value: its notation, then the 路号's bytes
// when `heldToBytes`. The value is read (and the byte bound asked for)
// either way: a value that is not a number, or a 路号 without a bound, ends
// the run with or without a formula.
Verdict numberValue(RecordView &r, bool heldToBytes)
{
    // Every kind other than Decimal is treated as floating point, so call this for those two kinds
    // only.
    const bool decimal = display_kind(r[F::DisplayFormat]) == DisplayKind::Decimal;
    if (auto v = decimal ? decimalNotation(r) : floatNotation(r))
        return v;
    const Number number = readValue(r, decimal ? NumberMode::Integer : NumberMode::Decimal);
    // The bound is asked for on the left so that it happens even when `heldToBytes` is false;
    // swapping the operands would skip it. With one byte the bound is 255: 255 passes and 256 is
    // reported.
    if (r.exceedsByteBound(number) && heldToBytes)
        return r.at(F::Value, kBeyondBytes);
    return std::nullopt;
}

// A hexadecimal value: its notation, then its digits against the 路号's
// bytes when `heldToBytes`.
Verdict hexValue(RecordView &r, bool heldToBytes)
{
    if (auto v = hexNotation(r))
        return v;
    // Two hexadecimal digits fill a byte: with two bytes "FFFFH" passes and "10000H" is reported.
    // Unlike in numberValue, the byte count is not asked for when the value is not held to it.
    if (heldToBytes && moreDigitsThan(digitsOf(r[F::Value]), 2 * r.byteCount()))
        return r.at(F::Value, kBeyondBytes);
    return std::nullopt;
}

// ---------------------------------------------------------------------------

Verdict byteValue(RecordView &r)
{
    if (auto v = bits_not_slash(r))
        return v;
    // Comes before the test for an empty value, so a value of one space gets the line about
    // spaces.
    if (auto v = breakOrSpaceInValue(r))
        return v;
    const QString &value = r[F::Value];
    if (valueIsEmpty(value))
        return r.at(F::Value, u"参数代号'{code}'的值类型为'{value_type}'，但值却为空");
    if (!is_slash(r[F::Lower]))
        return r.at(F::Lower, u"参数代号'{code}'的值类型为'{value_type}'，下限'{lower}'应该为'/'");
    if (!is_slash(r[F::Upper]))
        return r.at(F::Upper, u"参数代号'{code}'的值类型为'{value_type}'，上限'{upper}'应该为'/'");

    switch (display_kind(r[F::DisplayFormat])) {
    case DisplayKind::Binary:
        // The pattern is passed in because this line writes {c} without quotes, while the one in
        // bitValue quotes it.
        if (auto v = binaryNotation(r, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符{c}取值超过0~1"))
            return v;
        // One binary digit per bit: with one byte, eight digits pass and nine are reported. A
        // conversion formula lifts this limit.
        if (r.withoutFormula() && moreDigitsThan(digitsOf(value), 8 * r.byteCount()))
            return r.at(F::Value, kBeyondBytes);
        return std::nullopt;
    case DisplayKind::Decimal:
    case DisplayKind::Float:
        return numberValue(r, r.withoutFormula());
    case DisplayKind::Hex:
        return hexValue(r, r.withoutFormula());
    case DisplayKind::Other:
    case DisplayKind::Unknown:
        break;
    }
    return notARange(r);
}

// The set has no "-", so a negative bit number is reported here and never reaches read_bit.
Verdict badBitCharacter(RecordView &r, ParamField field, QStringView pattern)
{
    const QString c = first_outside(r[field], in_digits);
    if (c.isNull())
        return std::nullopt;
    r.set(QStringLiteral("c"), c);
    return r.at(field, pattern);
}

Verdict bitValue(RecordView &r)
{
    if (auto v = bits_missing(r))
        return v;
    if (auto v = badBitCharacter(r, F::StartBit,
                                 u"参数代号'{code}'的起始位'{start_bit}'取值包含有0~9以外的特殊字符'{c}'"))
        return v;
    if (auto v = badBitCharacter(r, F::EndBit,
                                 u"参数代号'{code}'的结束位'{end_bit}'取值包含有0~9以外的特殊字符'{c}'"))
        return v;
    // Read only after both digit tests, so that "3a" gives a report line instead of ending the
    // run.
    const mpz_class start = read_bit(r, F::StartBit, QStringLiteral("起始位"));
    const mpz_class end = read_bit(r, F::EndBit, QStringLiteral("结束位"));
    // Once this passes, the start bit is not below the end bit, so the field width computed
    // further down is at least 1.
    if (auto v = bits_out_of_place(r, start, end))
        return v;

    if (auto v = breakOrSpaceInValue(r))
        return v;
    const QString &value = r[F::Value];
    if (valueIsEmpty(value))
        return r.at(F::Value, u"参数代号'{code}'的值类型是'{value_type}'，但值却为空");
    if (!is_slash(r[F::Lower]))
        return r.at(F::Lower, u"参数代号'{code}'的下限'{lower}'应该为'/'");
    if (!is_slash(r[F::Upper]))
        return r.at(F::Upper, u"参数代号'{code}'的上限'{upper}'应该为'/'");

    switch (display_kind(r[F::DisplayFormat])) {
    case DisplayKind::Binary:
        if (auto v = binaryNotation(r, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~1'"))
            return v;
        // Applies with or without a conversion formula, unlike the same rule in byteValue.
        if (moreDigitsThan(digitsOf(value), 8 * r.byteCount()))
            return r.at(F::Value, kBeyondBytes);
        // Both ends belong to the field: start bit 7 and end bit 4 leave 7 - 4 + 1 = 4 digits, so
        // "1010b" passes and "10101b" is reported.
        if (moreDigitsThan(digitsOf(value), start - end + 1))
            return r.at(F::Value,
                        u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'超过起始位'{start_bit}' 到结束位'{end_bit}'");
        return std::nullopt;
    // Held to the 路号's bytes, like a byte value, not to the bit field.
    case DisplayKind::Decimal:
    case DisplayKind::Float:
        return numberValue(r, true);
    case DisplayKind::Hex:
        return hexValue(r, true);
    case DisplayKind::Other:
    case DisplayKind::Unknown:
        break;
    }
    return notARange(r);
}

} // namespace

void bytevalue_proofreader(ReportSink &sink, const ParameterTexts &p)
{
    apply_rules(sink, p, byteValue);
}

void bitvalue_proofreader(ReportSink &sink, const ParameterTexts &p)
{
    apply_rules(sink, p, bitValue);
}

} // namespace tabrix::value_proof
