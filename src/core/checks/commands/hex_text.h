#pragma once
// Hexadecimal texts of the command forms: identifiers, values, limits and
// counts written as upper-case hexadecimal digits and a final "H" ("0C23H",
// "A5A5H"). The digit set is "0"-"9" and upper-case "A"-"F"; lower-case
// letters are not members. Numbers are read exactly at any length.
//
// "Character" means one Unicode character: a character outside the Basic
// Multilingual Plane is one character here (two UTF-16 units in a QString),
// so a text ending in one loses the whole character, never half of it.
#include <QString>
#include <QStringList>
#include <gmpxx.h>
#include <optional>

namespace tabrix::hex_text {

// A member of the digit set: "0"-"9", "A"-"F".
bool isHexDigit(QChar c);

// The characters of `text` in order, each as a text of one character.
QStringList characters(const QString &text);
// The characters of `text` outside the digit set, in order, repeats included.
QStringList nonHexCharacters(const QString &text);
// The first character of `text` outside the digit set, or nothing.
std::optional<QString> firstNonHexCharacter(const QString &text);

// The last character of `text`; "" for the empty text.
QString lastCharacter(const QString &text);
// `text` without its last character ("0C23H" -> "0C23"); "" stays "".
QString withoutLastCharacter(const QString &text);
// Whether the last character of `text` is "H" (false for "").
bool endsWithH(const QString &text);

enum class Letters {
    UpperOnly,  // only the digit set
    EitherCase, // also "a"-"f"
};

// Reads `digits` (no "H", no sign, no "0x", no blanks) as a hexadecimal
// number. Nothing for the empty text or any other character.
std::optional<mpz_class> readHex(const QString &digits, Letters letters = Letters::UpperOnly);

// Upper-case hexadecimal of `value` (>= 0), left-padded with "0" to at least
// `width` digits: toHex(0x423, 4) -> "0423".
QString toHex(const mpz_class &value, int width = 1);

} // namespace tabrix::hex_text
