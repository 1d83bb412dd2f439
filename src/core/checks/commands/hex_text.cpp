/*
 * Splits, tests and converts hexadecimal text by whole characters, although QString stores UTF-16
 * units. Two helpers measure a character from its end or its start, and the functions that cut or
 * list characters rely on them to keep surrogate pairs together. readHex and toHex lead between
 * text and GMP integers. Nothing here keeps state.
 */
#include "checks/commands/hex_text.h"

#include <string>

namespace tabrix::hex_text {

namespace {

// Length in UTF-16 units of the last character of `text`.
int lastCharacterSize(const QString &text)
{
    const int n = text.size();
    // A surrogate without its partner counts as a character of one unit.
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate())
        return 2;
    return n > 0 ? 1 : 0;
}

// Length in UTF-16 units of the character that starts at `i`.
int characterSizeAt(const QString &text, int i)
{
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

bool isHexLetterEitherCase(QChar c)
{
    return isHexDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

} // namespace

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QStringList characters(const QString &text)
{
    QStringList out;
    for (int i = 0; i < text.size();) {
        const int len = characterSizeAt(text, i);
        out << text.mid(i, len);
        i += len;
    }
    return out;
}

// Only the offending characters are copied: most texts have none.
QStringList nonHexCharacters(const QString &text)
{
    QStringList out;
    for (int i = 0; i < text.size();) {
        const int len = characterSizeAt(text, i);
        if (len != 1 || !isHexDigit(text[i]))
            out << text.mid(i, len);
        i += len;
    }
    return out;
}

std::optional<QString> firstNonHexCharacter(const QString &text)
{
    // Steps of one unit are enough: whatever is skipped is a one-unit digit, so i stands at the
    // start of a character when the loop returns.
    for (int i = 0; i < text.size(); ++i) {
        if (isHexDigit(text[i]))
            continue;
        return text.mid(i, characterSizeAt(text, i));
    }
    return std::nullopt;
}

QString lastCharacter(const QString &text)
{
    return text.right(lastCharacterSize(text));
}

QString withoutLastCharacter(const QString &text)
{
    return text.left(text.size() - lastCharacterSize(text));
}

bool endsWithH(const QString &text)
{
    return !text.isEmpty() && text.back() == QLatin1Char('H');
}

std::optional<mpz_class> readHex(const QString &digits, Letters letters)
{
    // GMP's constructor throws on an empty string, so this must come first.
    if (digits.isEmpty())
        return std::nullopt;
    // GMP itself would accept a minus sign or blanks, so "-1F" has to be refused here.
    for (const QChar c : digits) {
        const bool ok = letters == Letters::UpperOnly ? isHexDigit(c) : isHexLetterEitherCase(c);
        if (!ok)
            return std::nullopt;
    }
    // Only ASCII hexadecimal digits remain, which GMP reads in either case.
    return mpz_class(digits.toStdString(), 16);
}

QString toHex(const mpz_class &value, int width)
{
    // get_str writes lower-case letters. A number longer than the width is kept whole: 0x12345 at
    // width 4 gives "12345".
    QString digits = QString::fromStdString(value.get_str(16)).toUpper();
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

} // namespace tabrix::hex_text
