/*
 * Checks the helpers that read, write and take apart hexadecimal text. Reading yields an optional
 * big integer that is empty for anything but plain digits, writing pads to a minimum width, and
 * the character helpers give what stands outside the digit set or at the end of a text. Emoji
 * inputs make sure that a surrogate pair is handled as one character.
 */
#include "checks/commands/hex_text.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix::hex_text;

TEST(HexText, ReadsDigitsExactlyAtAnyLength)
{
    EXPECT_EQ(readHex("0C23"), mpz_class(0xC23));
    EXPECT_EQ(readHex("0000"), mpz_class(0));
    const QString thousand(1000, QLatin1Char('F'));
    // Each F is four one-bits, so 1000 of them make 2^4000 - 1, far beyond any built-in integer
    // type.
    const mpz_class expected = (mpz_class(1) << 4000) - 1;
    EXPECT_EQ(readHex(thousand), expected);
}

TEST(HexText, RefusesWhatIsNotPlainDigits)
{
    struct Case {
        QString digits;
        Letters letters;
        bool readable;
    };
    const Case cases[] = {
        {"", Letters::EitherCase, false},      {"0c23", Letters::UpperOnly, false},
        {"0c23", Letters::EitherCase, true},   {"0x1F", Letters::EitherCase, false},
        {"1F ", Letters::EitherCase, false},   {"-1", Letters::EitherCase, false},
        {"+1", Letters::EitherCase, false},    {"1_0", Letters::EitherCase, false},
        {"G1", Letters::EitherCase, false},    {QStringLiteral("１２"), Letters::EitherCase, false},
        {QStringLiteral("Ａ"), Letters::EitherCase, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readHex(c.digits, c.letters).has_value(), c.readable) << c.digits.toStdString();
}

TEST(HexText, WritesUpperCasePadded)
{
    EXPECT_EQ(toHex(0x423, 4), "0423");
    EXPECT_EQ(toHex(0x7FF, 4), "07FF");
    // Width 4 is a minimum: 0xABCDE has five digits and loses none.
    EXPECT_EQ(toHex(0xABCDE, 4), "ABCDE");
    EXPECT_EQ(toHex(0), "0");
}

TEST(HexText, CharactersOutsideTheDigitSet)
{
    // The digit set is upper case, so c is reported, once per occurrence and in text order.
    EXPECT_EQ(nonHexCharacters("0c2cH"), QStringList({"c", "c", "H"}));
    EXPECT_EQ(nonHexCharacters("0C23"), QStringList());
    EXPECT_EQ(firstNonHexCharacter("0AgG"), QString("g"));
    EXPECT_FALSE(firstNonHexCharacter("0AF").has_value());
    // A character beyond the Basic Multilingual Plane is one character.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(nonHexCharacters("1" + emoji), QStringList({emoji}));
    EXPECT_EQ(firstNonHexCharacter(emoji + "1"), emoji);
}

TEST(HexText, LastCharacter)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(lastCharacter("0C23H"), "H");
    EXPECT_EQ(withoutLastCharacter("0C23H"), "0C23");
    EXPECT_EQ(withoutLastCharacter("H"), "");
    EXPECT_EQ(withoutLastCharacter(""), "");
    EXPECT_EQ(lastCharacter(""), "");
    EXPECT_EQ(lastCharacter("1" + emoji), emoji);
    // Cutting a single UTF-16 unit would leave half of the emoji behind.
    EXPECT_EQ(withoutLastCharacter("1" + emoji), "1");
    EXPECT_TRUE(endsWithH("0H"));
    EXPECT_FALSE(endsWithH("0h"));
    EXPECT_FALSE(endsWithH(""));
}
