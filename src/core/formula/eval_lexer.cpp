/*
 * Turns one line of formula text into a list of tokens, left to right in a single pass. The first
 * character of a token decides its kind: a digit, or a point before a digit, goes to the number
 * scanner, a letter starts a name, and the rest is looked up among the operator symbols. Numbers
 * are converted to values here, so the parser never reads digits itself. A failure throws
 * SyntaxProblem with only the reason; the caller adds the line number and the quoted line.
 */
#include "formula/eval_lexer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace tabrix::formula::eval {

namespace {

// ASCII digits only, unlike QChar::isDigit, which accepts digits of other scripts. The later
// toLatin1 conversions of a literal rely on this to lose nothing.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}
// ASCII letters and the underscore. Since the underscore counts as a letter, "1_000" is a
// malformed number and not a digit group.
bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Longer symbols first, so "**" is not read as two "*".
constexpr std::array<const char *, 23> kSymbols = {
    "**", "//", "<<", ">>", "<=", ">=", "==", "!=",
    "+", "-", "*", "/", "%", "~", "&", "|", "^", "<", ">", "(", ")", ",", "=",
};

// The character to quote in a failure. A surrogate pair is kept together, because half of it would
// not display; an unprintable character becomes its code, so a bell character (7) reads "U+0007".
QString characterText(QStringView text, qsizetype pos)
{
    const QChar c = text[pos];
    if (c.isHighSurrogate() && pos + 1 < text.size())
        return text.mid(pos, 2).toString();
    if (c.isPrint())
        return QString(c);
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// The nearest double to a decimal real literal. A literal beyond the range of
// doubles reads as infinity or zero, as in Python.
double decimalReal(const std::string &literal)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // from_chars leaves the value unmodified when the literal is out of range and uses the same
    // error for too large and too small, so the code below has to tell them apart.
    if (error != std::errc::result_out_of_range)
        return value;
    // Decimal exponent of the first non-zero digit decides: too large or too small.
    const std::size_t ePos = literal.find_first_of("eE");
    const std::string mantissa = literal.substr(0, ePos);
    long long exponent = 0;
    if (ePos != std::string::npos) {
        // The cap keeps a very long exponent from overflowing the integer. The sign is skipped by
        // the digit test and applied afterwards.
        for (std::size_t i = ePos + 1; i < literal.size(); ++i)
            if (literal[i] >= '0' && literal[i] <= '9')
                exponent = std::min(exponent * 10 + (literal[i] - '0'), 1000000000LL);
        if (literal[ePos + 1] == '-')
            exponent = -exponent;
    }
    // Without a point, find gives npos and the end of the mantissa serves as the point. For
    // "1e400" the leading exponent is 0 and the sum 400, hence infinity; for "0.001e-400" the
    // point is at 1 and the first non-zero digit at 4, so it is -3 and the sum -403, hence zero.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstNonZero = mantissa.find_first_of("123456789");
    const long long leading = firstNonZero < point
        ? static_cast<long long>(point - firstNonZero - 1)
        : -static_cast<long long>(firstNonZero - point);
    return leading + exponent > 0 ? HUGE_VAL : 0.0;
}

// Here end is where scanning stopped; it is moved on only to quote the whole malformed run.
[[noreturn]] void failNumber(QStringView text, qsizetype start, qsizetype end)
{
    // Show the whole run of number-like characters: "1e", "0b1", "007".
    while (end < text.size() && (isLetter(text[end]) || isDigit(text[end]) || text[end] == QLatin1Char('.')))
        ++end;
    throw SyntaxProblem{QStringLiteral("中的数字'%1'写法不正确").arg(text.mid(start, end - start))};
}

Value integerLiteral(QStringView digits, int base)
{
    // Bits per digit: 4 for hexadecimal, at most log2(10) < 3.33 for decimal.
    const double bitsPerDigit = base == 16 ? 4.0 : 3.33;
    // The size is estimated from the digit count before converting, so an enormous literal is
    // refused without the cost of building it.
    if (static_cast<double>(digits.size()) * bitsPerDigit > static_cast<double>(kMaxIntegerBits) + 4)
        throw SyntaxProblem{QStringLiteral("中的整数超过%1位的上限").arg(kMaxIntegerBits)};
    return Value::fromInteger(mpz_class(digits.toLatin1().toStdString(), base));
}

// Reads the number starting at `pos`; returns the position after it.
qsizetype scanNumber(QStringView text, qsizetype pos, Token &token)
{
    const qsizetype start = pos;
    const qsizetype n = text.size();
    // Reading past the end gives a null character, which is neither digit, letter nor point, so
    // the loops below stop without bounds checks of their own.
    auto at = [&](qsizetype i) { return i < n ? text[i] : QChar(); };

    if (at(pos) == QLatin1Char('0') && at(pos + 1) == QLatin1Char('x')) {
        pos += 2;
        const qsizetype digitsStart = pos;
        while (isHexDigit(at(pos)))
            ++pos;
        // At least one digit must follow "0x", and nothing number-like may touch the last one:
        // "0x", "0x1g" and "0x1.5" all fail.
        if (pos == digitsStart || isLetter(at(pos)) || at(pos) == QLatin1Char('.'))
            failNumber(text, start, pos);
        token.number = integerLiteral(text.mid(digitsStart, pos - digitsStart), 16);
        return pos;
    }

    bool real = false;
    while (isDigit(at(pos)))
        ++pos;
    if (at(pos) == QLatin1Char('.')) {
        real = true;
        ++pos;
        while (isDigit(at(pos)))
            ++pos;
    }
    if (at(pos) == QLatin1Char('e') || at(pos) == QLatin1Char('E')) {
        qsizetype p = pos + 1;
        if (at(p) == QLatin1Char('+') || at(p) == QLatin1Char('-'))
            ++p;
        // An exponent needs a digit after its optional sign. The position is still on the "e"
        // here, so the quoted text starts from the number's first character.
        if (!isDigit(at(p)))
            failNumber(text, start, pos);
        real = true;
        pos = p;
        while (isDigit(at(pos)))
            ++pos;
    }
    // Without this check "2x" would split into the number 2 and the name x, and "1.2.3" into two
    // numbers.
    if (isLetter(at(pos)) || at(pos) == QLatin1Char('.'))
        failNumber(text, start, pos);

    const QStringView literal = text.mid(start, pos - start);
    if (real) {
        token.number = Value::fromReal(decimalReal(literal.toLatin1().toStdString()));
        return pos;
    }
    // "0" and "000" are integers; "007" is not a number.
    const bool leadingZero = literal.size() > 1 && literal[0] == QLatin1Char('0');
    // A literal passes if it is made of zeros alone. Reals have already returned, so "007.5" is
    // accepted while "007" is not.
    if (leadingZero && literal.toString().count(QLatin1Char('0')) != literal.size())
        failNumber(text, start, pos);
    token.number = integerLiteral(literal, 10);
    return pos;
}

} // namespace

std::vector<Token> tokenize(QStringView text, int firstColumn)
{
    std::vector<Token> tokens;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (isBlank(c)) {
            ++pos;
            continue;
        }
        Token token;
        token.column = firstColumn + static_cast<int>(pos);
        const qsizetype start = pos;
        // A point starts a number only before a digit; a lone "." falls through to the symbols and
        // is rejected there.
        if (isDigit(c) || (c == QLatin1Char('.') && pos + 1 < text.size() && isDigit(text[pos + 1]))) {
            token.type = Token::Type::Number;
            pos = scanNumber(text, pos, token);
        } else if (isLetter(c)) {
            token.type = Token::Type::Name;
            while (pos < text.size() && (isLetter(text[pos]) || isDigit(text[pos])))
                ++pos;
        } else {
            for (const char *symbol : kSymbols) {
                const QLatin1String s(symbol);
                if (text.mid(pos).startsWith(s)) {
                    token.type = Token::Type::Symbol;
                    pos += s.size();
                    break;
                }
            }
            // No symbol matched, so the type still has its initial value. A colon gets its own
            // message because it is valid at the end of an if line, where the parser removes it
            // before calling this.
            if (token.type != Token::Type::Symbol) {
                if (c == QLatin1Char(':'))
                    throw SyntaxProblem{QStringLiteral("中第%1个字符':'只能用在if行的末尾").arg(token.column)};
                throw SyntaxProblem{QStringLiteral("中第%1个字符'%2'不是公式中可用的字符")
                                        .arg(token.column)
                                        .arg(characterText(text, pos))};
            }
        }
        token.text = text.mid(start, pos - start).toString();
        tokens.push_back(std::move(token));
    }
    // The End token stands one column past the text. It is added even for blank input, so the
    // result is never empty and a parser can look at the current token without a bounds check.
    Token end;
    end.column = firstColumn + static_cast<int>(text.size());
    tokens.push_back(std::move(end));
    return tokens;
}

} // namespace tabrix::formula::eval
