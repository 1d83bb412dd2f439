/*
 * Checks a record that holds one fixed value, in a byte-wide and a bit-wide variant, and reports
 * the cell that breaks a rule. Each entry function builds a RecordView, runs its chain of rules on
 * it and hands the resulting Verdict to write(). Within a chain the order matters: texts are
 * tested for shape before they are read as numbers, and notation is tested before width, because
 * the width rules count or read what the notation rules have let through. A formula lifts the
 * width rule for byte values but not for bit values.
 */
#include "checks/value_proof.h"

namespace tabrix::value_proof {

using namespace range_proof;
using F = ParamField;

namespace {

bool isSlash(const QString &text)
{
    // An exact match: an empty text is not a slash, so a limit left blank is refused just like one
    // that holds a number.
    return text == QLatin1String("/");
}

bool valueIsEmpty(const QString &value)
{
    // The match with "nan" is exact as well, so "NaN" counts as a value and goes on to the
    // notation rules.
    return value.isEmpty() || value == QLatin1String("/") || value == QLatin1String("nan");
}

// The value's digits without its notation letter ("b", "H").
QString digitsOf(const QString &value)
{
    // Relies on the caller having checked the ending, as any last character is dropped: "1FH"
    // gives "1F".
    return value.left(qMax(0, value.size() - 1));
}

Verdict badCharacter(RecordView &r, QStringView text, bool (*inSet)(QChar), QStringView pattern)
{
    const QString c = first_outside(text, inSet);
    // A null string means that no character fell outside the set; otherwise c holds the first one
    // that did.
    if (c.isNull())
        return std::nullopt;
    // {c} has to be set before at() builds the text, because the pattern is filled there and not
    // when the line is written.
    r.set(QStringLiteral("c"), html_lt_gt(c));
    return r.at(F::Value, pattern);
}

constexpr char16_t kBeyondBytes[] = u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'超过路号的字节数'{n}'";

// The notation rules both proofreaders share, each kind's checks before its
// width rule.
Verdict binaryNotation(RecordView &r, QStringView characterPattern)
{
    const QString &value = r[F::Value];
    // Only a lower-case 'b' is accepted, so "101B" is reported as lacking its letter.
    if (!value.endsWith(QLatin1Char('b')))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'后未添加'b'");
    // The letter is cut off first because 'b' is itself outside the binary set and would be
    // reported as a bad character.
    return badCharacter(r, digitsOf(value), in_bin_num, characterPattern);
}

Verdict decimalNotation(RecordView &r)
{
    const QString &value = r[F::Value];
    // Judges single characters, not the whole number: "5-3" passes here, and the later read as an
    // integer ends the run.
    if (auto v = badCharacter(r, value, in_dec_num,
                              u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~9'"))
        return v;
    // Refuses "012" but lets "0" through. It runs after the character rule, so "0x1" is reported
    // for its 'x'.
    if (value.startsWith(QLatin1Char('0')) && value != QLatin1String("0"))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'却以'0'开头");
    return std::nullopt;
}

Verdict floatNotation(RecordView &r)
{
    // A second point is not noticed here: "1.2.3" consists of permitted characters, and it is the
    // later read that ends the run.
    return badCharacter(r, r[F::Value], in_float_num,
                        u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~9'和'.'");
}

Verdict hexNotation(RecordView &r)
{
    const QString &value = r[F::Value];
    // Compares the whole text, letter included, so a lower-case 'h' is caught here and not by the
    // next rule.
    if (value != value.toUpper())
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'未大写");
    if (!value.endsWith(QLatin1Char('H')))
        return r.at(F::Value, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'后未添加'H'");
    return badCharacter(r, digitsOf(value), in_hex_num,
                        u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~F'");
}

Number readValue(const RecordView &r, NumberMode mode)
{
    // Names the text for the description that ends the run if it is not a number.
    const QString what = QStringLiteral("值'") + html_lt_gt(r[F::Value]) + QLatin1Char('\'');
    return r.readNumber(r[F::Value], mode, what);
}

bool moreDigitsThan(const QString &digits, const mpz_class &limit)
{
    // The number of characters stands for the width, so no value has to be computed, and a leading
    // zero counts like any other digit. The limit may exceed a machine integer, as it derives from
    // a byte count of any size.
    return mpz_class(digits.size()) > limit;
}

Verdict notARange(RecordView &r)
{
    // Placed on the display format, since that cell decided that no fixed value belongs here.
    return r.at(F::DisplayFormat,
                u"参数代号'{code}'的显示格式为'{display}'，数据类型'{value_type}'应该为范围，且不应该填值'{value}'");
}

// ---------------------------------------------------------------------------

Verdict byteValue(RecordView &r)
{
    // A byte value takes up whole bytes, so a bit position of any kind, even an empty text, is
    // refused.
    if (!isSlash(r[F::StartBit]))
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'应该为'/'");
    if (!isSlash(r[F::EndBit]))
        return r.at(F::EndBit, u"参数代号'{code}'的结束位'{end_bit}'应该为'/'");
    const QString &value = r[F::Value];
    if (value.contains(QLatin1Char('\r')))
        return r.at(F::Value, u"参数代号'{code}'的值中包含换行符");
    if (value.contains(QLatin1Char(' ')))
        return r.at(F::Value, u"参数代号'{code}'的值'{value}'中包含空格");
    // Comes after the space rule, so a value of a single space is reported as containing a space,
    // not as empty.
    if (valueIsEmpty(value))
        return r.at(F::Value, u"参数代号'{code}'的值类型为'{value_type}'，但值却为空");
    if (!isSlash(r[F::Lower]))
        return r.at(F::Lower, u"参数代号'{code}'的值类型为'{value_type}'，下限'{lower}'应该为'/'");
    if (!isSlash(r[F::Upper]))
        return r.at(F::Upper, u"参数代号'{code}'的值类型为'{value_type}'，上限'{upper}'应该为'/'");

    switch (display_kind(r[F::DisplayFormat])) {
    case DisplayKind::Binary:
        if (auto v = binaryNotation(r, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符{c}取值超过0~1"))
            return v;
        // One digit per bit: with n = 2, up to 16 digits pass. The formula is looked at first, so
        // a record that has one does not need its byte count here.
        if (r.withoutFormula() && moreDigitsThan(digitsOf(value), 8 * r.byteCount()))
            return r.at(F::Value, kBeyondBytes);
        return std::nullopt;
    case DisplayKind::Decimal:
    case DisplayKind::Float: {
        // Both kinds share this branch, so the kind is asked again to choose the notation rule and
        // the way the number is read.
        const bool decimal = display_kind(r[F::DisplayFormat]) == DisplayKind::Decimal;
        if (auto v = decimal ? decimalNotation(r) : floatNotation(r))
            return v;
        // Read (and bound) before the formula is looked at: a value that is
        // not a number ends the run with or without a formula.
        const Number number = readValue(r, decimal ? NumberMode::Integer : NumberMode::Decimal);
        // Swapping the two operands would skip the bound for records with a formula, and with it
        // the end of the run for a byte count below 1.
        if (r.exceedsByteBound(number) && r.withoutFormula())
            return r.at(F::Value, kBeyondBytes);
        return std::nullopt;
    }
    case DisplayKind::Hex:
        if (auto v = hexNotation(r))
            return v;
        // A byte is two hexadecimal digits, so with n = 2 "FFFFH" fits and "10000H" is reported.
        if (r.withoutFormula() && moreDigitsThan(digitsOf(value), 2 * r.byteCount()))
            return r.at(F::Value, kBeyondBytes);
        return std::nullopt;
    case DisplayKind::Other:
    case DisplayKind::Unknown:
        break;
    }
    return notARange(r);
}

Verdict badBitCharacter(RecordView &r, ParamField field, QStringView pattern)
{
    // Uses the plain digit set, which has no '-', so a negative bit is refused as a special
    // character.
    const QString c = first_outside(r[field], in_digits);
    if (c.isNull())
        return std::nullopt;
    r.set(QStringLiteral("c"), html_lt_gt(c));
    return r.at(field, pattern);
}

mpz_class readBit(const RecordView &r, ParamField field, const QString &word)
{
    const QString what = word + QLatin1Char('\'') + html_lt_gt(r[field]) + QLatin1Char('\'');
    return r.readNumber(r[field], NumberMode::Integer, what).integer();
}

Verdict bitValue(RecordView &r)
{
    if (bit_is_empty(r[F::StartBit]))
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'为空，与值类型'{value_type}'不匹配");
    if (bit_is_empty(r[F::EndBit]))
        return r.at(F::EndBit, u"参数代号'{code}'的结束位'{end_bit}'为空，与值类型'{value_type}'不匹配");
    // The digit tests for both bits precede both reads, because a text that is no integer would
    // end the run in readBit instead of giving a line.
    if (auto v = badBitCharacter(r, F::StartBit,
                                 u"参数代号'{code}'的起始位'{start_bit}'取值包含有0~9以外的特殊字符'{c}'"))
        return v;
    if (auto v = badBitCharacter(r, F::EndBit,
                                 u"参数代号'{code}'的结束位'{end_bit}'取值包含有0~9以外的特殊字符'{c}'"))
        return v;
    const mpz_class start = readBit(r, F::StartBit, QStringLiteral("起始位"));
    const mpz_class end = readBit(r, F::EndBit, QStringLiteral("结束位"));
    // The start bit is the higher one: 7 to 0 is accepted, 0 to 7 is not, and equal bits make a
    // field of one bit.
    if (start < end)
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'小于结束位'{end_bit}'");
    // From here on n >= 1, since a start bit of digits is never negative.
    if (start >= 8 * r.byteCount())
        return r.at(F::StartBit, u"参数代号'{code}'的起始位'{start_bit}'超过路号字节数'{n}'");

    const QString &value = r[F::Value];
    if (value.contains(QLatin1Char('\r')))
        return r.at(F::Value, u"参数代号'{code}'的值中包含换行符");
    if (value.contains(QLatin1Char(' ')))
        return r.at(F::Value, u"参数代号'{code}'的值'{value}'中包含空格");
    if (valueIsEmpty(value))
        return r.at(F::Value, u"参数代号'{code}'的值类型是'{value_type}'，但值却为空");
    if (!isSlash(r[F::Lower]))
        return r.at(F::Lower, u"参数代号'{code}'的下限'{lower}'应该为'/'");
    if (!isSlash(r[F::Upper]))
        return r.at(F::Upper, u"参数代号'{code}'的上限'{upper}'应该为'/'");

    switch (display_kind(r[F::DisplayFormat])) {
    case DisplayKind::Binary:
        if (auto v = binaryNotation(r, u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'的字符'{c}'取值超过'0~1'"))
            return v;
        // The bit field lies within the bytes, so this rule only chooses the line for the longest
        // values. With n = 1 and bits 7 to 5, nine digits are reported against the bytes, and four
        // to eight against the field.
        if (moreDigitsThan(digitsOf(value), 8 * r.byteCount()))
            return r.at(F::Value, kBeyondBytes);
        // The width is at least 1, because a start bit below the end bit has already been
        // returned.
        if (moreDigitsThan(digitsOf(value), start - end + 1))
            return r.at(F::Value,
                        u"参数代号'{code}'的显示格式为'{display}'，但值'{value}'超过起始位'{start_bit}' 到结束位'{end_bit}'");
        return std::nullopt;
    case DisplayKind::Decimal:
    case DisplayKind::Float: {
        const bool decimal = display_kind(r[F::DisplayFormat]) == DisplayKind::Decimal;
        if (auto v = decimal ? decimalNotation(r) : floatNotation(r))
            return v;
        // Held to the 路号's bytes, like a byte value, not to the bit field.
        if (r.exceedsByteBound(readValue(r, decimal ? NumberMode::Integer : NumberMode::Decimal)))
            return r.at(F::Value, kBeyondBytes);
        return std::nullopt;
    }
    case DisplayKind::Hex:
        if (auto v = hexNotation(r))
            return v;
        // No formula test here, so the byte count is asked for on every hexadecimal bit value that
        // passes its notation.
        if (moreDigitsThan(digitsOf(value), 2 * r.byteCount()))
            return r.at(F::Value, kBeyondBytes);
        return std::nullopt;
    case DisplayKind::Other:
    case DisplayKind::Unknown:
        break;
    }
    // Other and Unknown leave the switch by break and end here, so a record of these kinds gets a
    // finding even when all earlier rules pass.
    return notARange(r);
}

} // namespace

void bytevalue_proofreader(ReportSink &sink, const ParameterTexts &p)
{
    // A fresh view for each record, so a {c} set for one record cannot turn up in the line of
    // another.
    RecordView r(p);
    r.write(sink, byteValue(r));
}

void bitvalue_proofreader(ReportSink &sink, const ParameterTexts &p)
{
    RecordView r(p);
    // bitValue runs to its end before anything is written, so a run that ends while reading a
    // number leaves no line from this record.
    r.write(sink, bitValue(r));
}

} // namespace tabrix::value_proof
