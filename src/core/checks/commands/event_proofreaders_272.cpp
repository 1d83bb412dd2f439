/*
 * Judges one event parameter of form 27.2 by a chain of rules in which the first broken rule
 * writes one line and ends the check. One entry point takes fixed values, the other limit ranges;
 * neither tests vtype, which is only quoted in lines. The order of the rules carries
 * preconditions: the final "H" is confirmed before it is cut off, and digits are known to be
 * hexadecimal before they are counted or turned into numbers. Text that leaves nothing to judge,
 * such as a limit cleaned down to nothing, throws Failure instead of giving a line.
 */
#include "checks/commands/event_proofreaders_272.h"
#include "line_text.h"

#include "checks/commands/hex_text.h"
#include "errors.h"
#include "format.h"

namespace tabrix {

namespace {

using hex_text::lastCharacter;
using hex_text::withoutLastCharacter;

// "/" is the written mark for a field that does not apply: a fixed value needs it in both limits,
// a range in its value. It is distinct from "nan", so an empty limit cell does not pass for "/".
const QString kNone = QStringLiteral("/");
const QString kEmpty = QStringLiteral("nan");

QString parameterPrefix(const EventParameter &p)
{
    return line_text(u"事件'%1'的参数'%2'").arg(p.event, p.param);
}

// The last character of a value or limit; one that cleaning left empty has
// none, and the run ends.
QString lastCharacterOf(const EventParameter &p, const QString &what, const QString &text)
{
    // Without this test lastCharacter would return "" and the text would be reported as merely
    // lacking its "H".
    if (text.isEmpty())
        throw Failure(parameterPrefix(p) + line_text(u"的%1在剔除换行符和空格后为空，无法检查其结尾").arg(what));
    return lastCharacter(text);
}

bool endsWithH(const EventParameter &p, const QString &what, const QString &text)
{
    return lastCharacterOf(p, what, text) == QLatin1String("H");
}

// The byte count as an exact integer; a text that is not one ends the run.
mpz_class byteCount(const EventParameter &p)
{
    // In the range check only ASCII digits or an empty text get this far, because
    // firstNonDecimalDigit has refused the rest; the fixed value check has made no such test.
    const std::optional<Number> n = try_parse_number(p.bytes, NumberMode::Integer);
    if (!n)
        throw Failure(parameterPrefix(p) + line_text(u"的字节数'%1'不是整数，无法与取值的位数比较").arg(p.bytes));
    return n->integer();
}

// Digits are ASCII hexadecimal by the time they are counted, one unit each.
bool digitsFitBytes(const QString &digits, const mpz_class &bytes, bool exactly)
{
    // Two digits fill a byte. With 1 byte the capacity is 2: "0A" fits either way, "A" fits only
    // as a limit, and "00A" fits neither way. The exact type keeps the doubling from overflowing
    // on a huge byte count.
    const mpz_class capacity = 2 * bytes;
    const mpz_class count(digits.size());
    return exactly ? capacity == count : capacity >= count;
}

std::optional<QString> firstNonDecimalDigit(const QString &text)
{
    // The size test comes first so that a character of two UTF-16 units is refused and quoted
    // whole. An empty text has no characters and gives nothing here; byteCount fails on it later.
    for (const QString &c : hex_text::characters(text))
        if (c.size() != 1 || c[0] < QLatin1Char('0') || c[0] > QLatin1Char('9'))
            return c;
    return std::nullopt;
}

// A limit put into its two-character-prefix form: ">0AH" becomes "> 0AH",
// ">=0AH" stays. `sign` is ">" or "<" and is the limit's first character.
QString withTwoCharacterPrefix(const QString &limit, QChar sign)
{
    // The size test guards limit[1]. The padding blank lets limitDigits drop two characters from
    // either form.
    if (limit.size() >= 2 && limit[1] == QLatin1Char('='))
        return limit;
    return QString(sign) + QLatin1Char(' ') + limit.mid(1);
}

// The digits of a limit in that form: after its first two characters,
// before its last.
QString limitDigits(const QString &limit)
{
    // Both "> 0AH" and ">=0AH" give "0A"; "> H" gives "", which limitValue turns into a Failure.
    return withoutLastCharacter(limit.mid(2));
}

mpz_class limitValue(const EventParameter &p, const QString &what, const QString &limit)
{
    // Callers have already checked the characters, so readHex can return nothing here only when
    // there are no digits at all.
    const std::optional<mpz_class> v = hex_text::readHex(limitDigits(limit));
    if (!v)
        throw Failure(parameterPrefix(p)
                      + line_text(u"的%1'%2'没有十六进制数字，无法比较上下限").arg(what, limit));
    return *v;
}

} // namespace

void bytevalue_proofreader_272(ReportSink &sink, const EventParameter &p, const EventParameterCells &cells)
{
    // Made only for a line: most parameters break no rule.
    const auto prefix = [&] { return parameterPrefix(p); };

    if (p.value == kNone || p.value == kEmpty) {
        sink.line(prefix() + line_text(u"的值类型'%1'，但值'%2'却为空").arg(p.vtype, p.value), cells.value);
        return;
    }
    // Must follow the test for "nan" and "/", which would otherwise be reported as lacking an "H",
    // and must precede the cut of the last character below.
    if (!endsWithH(p, QStringLiteral("值"), p.value)) {
        sink.line(prefix() + line_text(u"的值'%1'不以'H'结尾").arg(p.value), cells.value);
        return;
    }
    // Comes before the digit test because that accepts upper case only: "0aH" is reported for its
    // case, not for a character out of range.
    if (p.value != p.value.toUpper()) {
        sink.line(prefix() + line_text(u"的值'%1'未大写").arg(p.value), cells.value);
        return;
    }
    const QString digits = withoutLastCharacter(p.value);
    if (const auto c = hex_text::firstNonHexCharacter(digits)) {
        sink.line(prefix() + line_text(u"的值'%1'的字符'%2'取值超过0~F").arg(p.value, *c), cells.value);
        return;
    }
    // The byte count is read only now, so a text that is no integer ends the run only if the value
    // has kept all rules above.
    if (!digitsFitBytes(digits, byteCount(p), true)) {
        sink.line(prefix() + line_text(u"的值'%1'与字节数'%2'不匹配").arg(p.value, p.bytes), cells.value);
        return;
    }
    // With both limits filled in, only the lower one is reported.
    if (p.lower != kNone) {
        sink.line(prefix() + line_text(u"的值类型为'%1'，但下限'%2'却不是'/'").arg(p.vtype, p.lower), cells.lower);
        return;
    }
    if (p.upper != kNone)
        sink.line(prefix() + line_text(u"的值类型为'%1'，但上限'%2'却不是'/'").arg(p.vtype, p.upper), cells.upper);
}

void byterange_proof_reader_272(ReportSink &sink, const EventParameter &p, const EventParameterCells &cells)
{
    // Made only for a line: most parameters break no rule.
    const auto prefix = [&] { return parameterPrefix(p); };
    const QString lowerWord = QStringLiteral("下限");
    const QString upperWord = QStringLiteral("上限");

    if (const auto c = firstNonDecimalDigit(p.bytes)) {
        sink.line(line_text(u"事件'%1'的字节数包含有特殊字符'%2'").arg(p.event, *c), cells.bytes);
        return;
    }
    if (p.value != kNone) {
        sink.line(prefix() + line_text(u"的值类型'%1'，但值'%2'却非空").arg(p.vtype, p.value), cells.value);
        return;
    }
    if (p.lower == kNone || p.lower == kEmpty) {
        sink.line(prefix() + line_text(u"的值类型'%1'，但下限却为'%2'").arg(p.vtype, p.lower), cells.lower);
        return;
    }
    if (p.upper == kNone || p.upper == kEmpty) {
        sink.line(prefix() + line_text(u"的值类型'%1'，但上限却为'%2'").arg(p.vtype, p.upper), cells.upper);
        return;
    }
    // These two tests also throw on an empty limit, which keeps the [0] accesses further down in
    // range.
    if (!endsWithH(p, lowerWord, p.lower)) {
        sink.line(prefix() + QStringLiteral("的下限不以'H'结尾"), cells.lower);
        return;
    }
    if (!endsWithH(p, upperWord, p.upper)) {
        sink.line(prefix() + QStringLiteral("的上限不以'H'结尾"), cells.upper);
        return;
    }
    if (p.lower[0] != QLatin1Char('>')) {
        sink.line(prefix() + line_text(u"的下限'%1'不以'大于号&gt;'开始").arg(p.lower), cells.lower);
        return;
    }
    if (p.upper[0] != QLatin1Char('<')) {
        sink.line(prefix() + line_text(u"的上限'%1'不以'小于号&lt;'开始").arg(p.upper), cells.upper);
        return;
    }

    // From here on the limits are quoted in their two-character-prefix form.
    const QString lower = withTwoCharacterPrefix(p.lower, QLatin1Char('>'));
    const QString upper = withTwoCharacterPrefix(p.upper, QLatin1Char('<'));
    const QString lowerDigits = limitDigits(lower);
    const QString upperDigits = limitDigits(upper);

    // Only the digits are compared here; the sign and the final "H" have been settled above.
    if (lowerDigits != lowerDigits.toUpper()) {
        sink.line(prefix() + line_text(u"的下限'%1'未大写").arg(lower), cells.lower);
        return;
    }
    if (upperDigits != upperDigits.toUpper()) {
        sink.line(prefix() + line_text(u"的上限'%1'未大写").arg(upper), cells.upper);
        return;
    }
    if (const auto c = hex_text::firstNonHexCharacter(lowerDigits)) {
        sink.line(prefix() + line_text(u"的下限'%1'的字符'%2'取值超过0~F").arg(lower, *c),
                  cells.lower);
        return;
    }
    if (const auto c = hex_text::firstNonHexCharacter(upperDigits)) {
        sink.line(prefix() + line_text(u"的上限'%1'的字符'%2'取值超过0~F").arg(upper, *c),
                  cells.upper);
        return;
    }
    const mpz_class bytes = byteCount(p);
    // Limits may be shorter than the byte count allows: for 2 bytes "0A" passes and "1000A" does
    // not.
    if (!digitsFitBytes(lowerDigits, bytes, false)) {
        sink.line(prefix() + line_text(u"的下限'%1'超过字节数'%2'").arg(lower, p.bytes), cells.lower);
        return;
    }
    if (!digitsFitBytes(upperDigits, bytes, false)) {
        sink.line(prefix() + line_text(u"的上限'%1'超过字节数'%2'").arg(upper, p.bytes), cells.upper);
        return;
    }
    // The numbers are compared, not the texts, so leading zeros do not count: 0A against 00A is
    // equal and passes, while 0B against 0A is reported.
    if (limitValue(p, lowerWord, lower) > limitValue(p, upperWord, upper))
        sink.line(prefix() + line_text(u"的下限'%1'大于上限'%2'").arg(lower, upper), cells.lower);
}

} // namespace tabrix
