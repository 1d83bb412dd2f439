// Proofreaders of fixed-value parameters: each record gives the line of the
// first rule it fails, or none. Tables list records as changes to a record
// that passes, and the line expected.
#include "checks/parameters/value_proof.h"
#include "errors.h"
#include "proofreader_tables.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace tabrix;
using namespace tabrix::value_proof;
using tabrix::test::RecordingSink;

namespace {

// The defaults are the cells both kinds of passing record share: a code, and "/" for limits and
// formula. byteValue and bitValue fill in the rest, and single cases then change one cell through
// `with`.
struct Texts {
    QString luhao;
    QString code = "TM02/1";
    QString subCode = "1";
    QString dataType = "单字";
    QString display;
    QString valueType;
    QString startBit;
    QString endBit;
    QString value;
    QString lower = "/";
    QString upper = "/";
    QString formula = "/";

    // Turns the named cells into the indexed form the proofreaders take. The order of the list
    // matters, because a text's position is also the index of its column and of the field a line
    // is reported against.
    ParameterTexts params() const
    {
        ParameterTexts p;
        p.text = {luhao, code, subCode, dataType, display, valueType,
                  startBit, endBit, value, lower, upper, formula};
        // Each text gets a column of its own, offset by 3 so that a column cannot pass for a plain
        // index. The value, at index 8, sits in column 11.
        for (int i = 0; i < 12; ++i)
            p.column[i] = 3 + i;
        return p;
    }
};

// A passing byte value: decimal 255 in one byte.
Texts byteValue(const char *display = "十进制", const char *value = "255", const char *luhao = "0-0",
                const char *formula = "/")
{
    // The 路号 sets how many bytes the value may fill, both ends included: "0-0" is one byte, "4-5"
    // two and "0-7" eight. Both bit cells must be "/" for a byte value, so they are set here and
    // not left empty.
    Texts t;
    t.luhao = luhao;
    t.display = display;
    t.valueType = "字节/值";
    t.startBit = "/";
    t.endBit = "/";
    t.value = value;
    t.formula = formula;
    return t;
}

// A passing bit value: binary 1010 in bits 7 to 4 of one byte.
Texts bitValue(const char *display = "二进制", const char *value = "1010b", const char *startBit = "7",
               const char *endBit = "4", const char *luhao = "5-5")
{
    // The start bit is the higher one, and both ends count: 7 to 4 gives 7 - 4 + 1 = 4 bits, just
    // enough for the four digits of "1010b". The trailing b is not a digit. "5-5" is again one
    // byte.
    Texts t;
    t.luhao = luhao;
    t.display = display;
    t.valueType = "位/值";
    t.startBit = startBit;
    t.endBit = endBit;
    t.value = value;
    return t;
}

using tabrix::test::expectReturnsOrEndsRun;
using tabrix::test::Proofreader;
using tabrix::test::with;
using Tables = tabrix::test::ProofreaderTable<Texts>;
using Case = Tables::Case;
constexpr auto proofread = &Tables::proofread;
// Plain function pointers let the tests call the table's helpers by short names and pass braced
// lists, since the parameter types are already fixed. expectLines compares the line given, with
// std::nullopt for a record that passes.
constexpr auto expectLines = &Tables::expectLines;
// Used for records that give no line to compare because the run ends on them.
constexpr auto expectRunEnds = &Tables::expectRunEnds;

} // namespace

// ---------------------------------------------------------------------------
// Byte value

TEST(ByteValue, BitsValueAndLimits)
{
    // Some records break two rules, which pins the order of the checks: "2 \r5" holds a space and
    // a carriage return, and the carriage return is the one reported. Expected lines carry cell
    // texts escaped, so ">=0" appears as "&gt;=0". A code starting with "Multivalued=" still has
    // its value checked against the byte bound.
    expectLines(bytevalue_proofreader, {
        {"passing record", byteValue(), std::nullopt},
        {"start bit", with(byteValue(), [](Texts &t) { t.startBit = "7"; }), "参数代号'TM02/1'的起始位'7'应该为'/'"},
        {"end bit", with(byteValue(), [](Texts &t) { t.endBit = "nan"; }), "参数代号'TM02/1'的结束位'nan'应该为'/'"},
        {"carriage return", byteValue("十进制", "2\r5"), "参数代号'TM02/1'的值中包含换行符"},
        {"carriage return before space", byteValue("十进制", "2 \r5"), "参数代号'TM02/1'的值中包含换行符"},
        {"space", byteValue("十进制", "2 5"), "参数代号'TM02/1'的值'2 5'中包含空格"},
        {"value slash", byteValue("十进制", "/"), "参数代号'TM02/1'的值类型为'字节/值'，但值却为空"},
        {"empty cell", byteValue("十进制", "nan"), "参数代号'TM02/1'的值类型为'字节/值'，但值却为空"},
        {"empty text", byteValue("十进制", ""), "参数代号'TM02/1'的值类型为'字节/值'，但值却为空"},
        {"lower limit", with(byteValue(), [](Texts &t) { t.lower = ">=0"; }),
         "参数代号'TM02/1'的值类型为'字节/值'，下限'&gt;=0'应该为'/'"},
        {"empty lower limit", with(byteValue(), [](Texts &t) { t.lower = "nan"; }),
         "参数代号'TM02/1'的值类型为'字节/值'，下限'nan'应该为'/'"},
        {"upper limit", with(byteValue(), [](Texts &t) { t.upper = "<=255"; }),
         "参数代号'TM02/1'的值类型为'字节/值'，上限'&lt;=255'应该为'/'"},
        {"extra value row", with(byteValue("十进制", "7"), [](Texts &t) { t.code = "Multivalued=TM02/1"; }), std::nullopt},
        {"extra value row, own value", with(byteValue("十进制", "256"), [](Texts &t) { t.code = "Multivalued=TM02/1"; }),
         "参数代号'Multivalued=TM02/1'的显示格式为'十进制'，但值'256'超过路号的字节数'1'"},
    });
}

TEST(ByteValue, Decimal)
{
    // The largest value for n bytes is 256^n - 1: 255 for one, 65535 for two, 18446744073709551615
    // for eight. One more than the last no longer fits an unsigned 64-bit integer, so the
    // comparison must not wrap. A formula waives this bound. Characters are checked before the
    // leading zero, so "0x1F" is reported for its x, while "0" alone passes. Full-width digits are
    // refused, although Unicode counts them as digits.
    expectLines(bytevalue_proofreader, {
        {"255 in one byte", byteValue("十进制", "255"), std::nullopt},
        {"256 in one byte", byteValue("十进制", "256"), "参数代号'TM02/1'的显示格式为'十进制'，但值'256'超过路号的字节数'1'"},
        {"256 with a formula", byteValue("十进制", "256", "0-0", "x+1"), std::nullopt},
        {"65535 in two bytes", byteValue("十进制", "65535", "4-5"), std::nullopt},
        {"65536 in two bytes", byteValue("十进制", "65536", "4-5"), "参数代号'TM02/1'的显示格式为'十进制'，但值'65536'超过路号的字节数'2'"},
        {"eight bytes", byteValue("十进制", "18446744073709551615", "0-7"), std::nullopt},
        {"eight bytes plus one", byteValue("十进制", "18446744073709551616", "0-7"),
         "参数代号'TM02/1'的显示格式为'十进制'，但值'18446744073709551616'超过路号的字节数'8'"},
        {"negative", byteValue("十进制", "-3"), std::nullopt},
        {"zero", byteValue("十进制", "0"), std::nullopt},
        {"leading zero", byteValue("十进制", "007"), "参数代号'TM02/1'的显示格式为'十进制'，但值'007'却以'0'开头"},
        {"character", byteValue("十进制", "0.5"), "参数代号'TM02/1'的显示格式为'十进制'，但值'0.5'的字符'.'取值超过'0~9'"},
        {"characters before leading zero", byteValue("十进制", "0x1F"), "参数代号'TM02/1'的显示格式为'十进制'，但值'0x1F'的字符'x'取值超过'0~9'"},
        {"full-width", byteValue("十进制", "１２"), "参数代号'TM02/1'的显示格式为'十进制'，但值'１２'的字符'１'取值超过'0~9'"},
        {"quoted texts are escaped", with(byteValue("十进制", "<5"), [](Texts &t) { t.code = "T<1>/1"; }),
         "参数代号'T&lt;1&gt;/1'的显示格式为'十进制'，但值'&lt;5'的字符'&lt;'取值超过'0~9'"},
    });
    // A misplaced or lone minus ends the run instead of giving a line, and a formula does not
    // prevent that. The 路号 "7" is no range and counts as zero bytes, which leaves a decimal value
    // without a bound to compare with.
    expectRunEnds(bytevalue_proofreader, {
        {"lone minus", byteValue("十进制", "-")},
        {"minus inside", byteValue("十进制", "5-3")},
        {"double minus, with a formula", byteValue("十进制", "--5", "0-0", "x")},
        {"zero bytes have no bound", byteValue("十进制", "5", "7")},
        {"not even with a formula", byteValue("十进制", "5", "7", "x")},
    });
}

TEST(ByteValue, FloatingPoint)
{
    // The bound is the same whole number as for decimals: in one byte 255.0 passes and 255.5
    // fails, although it is below 256. Leading zeros are allowed here, unlike in decimal.
    // Exponents are refused at the letter e, so "1e400" gives a line about its character and not
    // about its size.
    expectLines(bytevalue_proofreader, {
        {"fraction", byteValue("浮点", "0.5"), std::nullopt},
        {"just below the bound", byteValue("浮点", "255.0"), std::nullopt},
        {"just above the bound", byteValue("浮点", "255.5"), "参数代号'TM02/1'的显示格式为'浮点'，但值'255.5'超过路号的字节数'1'"},
        {"leading zeros are fine", byteValue("浮点", "007.5"), std::nullopt},
        {"with a formula", byteValue("浮点", "300.5", "0-0", "x/2"), std::nullopt},
        {"character", byteValue("浮点", "1e400"), "参数代号'TM02/1'的显示格式为'浮点'，但值'1e400'的字符'e'取值超过'0~9'和'.'"},
    });
    // These hold only permitted characters yet are not numbers, so the character rule lets them
    // through and the run ends.
    expectRunEnds(bytevalue_proofreader, {
        {"two points", byteValue("浮点", "1.2.3")},
        {"point alone", byteValue("浮点", ".")},
    });
}

TEST(ByteValue, BinaryAndHexadecimalCountDigits)
{
    // Here the length is limited, not the number: eight binary or two hexadecimal digits per byte,
    // without the suffix. So "0FFH" fails in one byte although it equals 255, and "b" alone passes
    // with no digits. Case and characters are checked before length, as "1ffH" and "0XFH" show,
    // both of which are also three digits long. Zero bytes allow zero digits, so "0H" gives an
    // ordinary line where a decimal value would end the run.
    expectLines(bytevalue_proofreader, {
        {"eight binary digits", byteValue("二进制", "01010101b"), std::nullopt},
        {"nine binary digits", byteValue("二进制", "010101010b"), "参数代号'TM02/1'的显示格式为'二进制'，但值'010101010b'超过路号的字节数'1'"},
        {"nine digits with a formula", byteValue("二进制", "010101010b", "0-0", "x"), std::nullopt},
        {"no b", byteValue("二进制", "0101"), "参数代号'TM02/1'的显示格式为'二进制'，但值'0101'后未添加'b'"},
        {"binary digit", byteValue("二进制", "0121b"), "参数代号'TM02/1'的显示格式为'二进制'，但值'0121b'的字符2取值超过0~1"},
        {"b alone", byteValue("二进制", "b"), std::nullopt},
        {"two hex digits", byteValue("十六进制", "FFH"), std::nullopt},
        {"three hex digits", byteValue("十六进制", "1FFH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'1FFH'超过路号的字节数'1'"},
        {"leading zero counts", byteValue("十六进制", "0FFH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'0FFH'超过路号的字节数'1'"},
        {"three digits with a formula", byteValue("十六进制", "1FFH", "0-0", "x"), std::nullopt},
        {"lower case first", byteValue("十六进制", "1ffH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'1ffH'未大写"},
        {"no H", byteValue("十六进制", "FF"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'FF'后未添加'H'"},
        {"hex digit", byteValue("十六进制", "0XFH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'0XFH'的字符'X'取值超过'0~F'"},
        {"zero bytes", byteValue("十六进制", "0H", "7"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'0H'超过路号的字节数'0'"},
        {"zero bytes binary", byteValue("二进制", "0b", "7"), "参数代号'TM02/1'的显示格式为'二进制'，但值'0b'超过路号的字节数'0'"},
        {"many bytes", byteValue("十六进制", "FFFFFFFFFFFFFFFFH", "0-7"), std::nullopt},
    });
}

TEST(ByteValue, OtherDisplayFormats)
{
    // These formats accept no single value, whatever it is. The empty-value rule comes earlier, so
    // "nan" under ASCII gets that line instead.
    expectLines(bytevalue_proofreader, {
        {"其他", byteValue("其他", "5"), "参数代号'TM02/1'的显示格式为'其他'，数据类型'字节/值'应该为范围，且不应该填值'5'"},
        {"ASCII", byteValue("ASCII", "A"), "参数代号'TM02/1'的显示格式为'ASCII'，数据类型'字节/值'应该为范围，且不应该填值'A'"},
        {"empty value first", byteValue("ASCII", "nan"), "参数代号'TM02/1'的值类型为'字节/值'，但值却为空"},
    });
}

// ---------------------------------------------------------------------------
// Bit value

TEST(BitValue, StartAndEndBits)
{
    // The start bit may reach bytes * 8 - 1, so 7 is the last for one byte and 8 is too far. With
    // 10^11 bytes the last is 799999999999, which needs more than 32 bits to hold. A 路号 of "5"
    // counts as zero bytes, so even bit 0 is beyond it. Both cells must consist of ASCII digits,
    // which rules out signs, fractions and full-width digits.
    expectLines(bitvalue_proofreader, {
        {"passing field", bitValue(), std::nullopt},
        {"start slash", bitValue("二进制", "1b", "/"), "参数代号'TM02/1'的起始位'/'为空，与值类型'位/值'不匹配"},
        {"start empty cell", bitValue("二进制", "1b", "nan"), "参数代号'TM02/1'的起始位'nan'为空，与值类型'位/值'不匹配"},
        {"end empty text", bitValue("二进制", "1b", "7", ""), "参数代号'TM02/1'的结束位''为空，与值类型'位/值'不匹配"},
        {"start letter", bitValue("二进制", "1b", "7a"), "参数代号'TM02/1'的起始位'7a'取值包含有0~9以外的特殊字符'a'"},
        {"start minus", bitValue("二进制", "1b", "-1"), "参数代号'TM02/1'的起始位'-1'取值包含有0~9以外的特殊字符'-'"},
        {"end fraction", bitValue("二进制", "1b", "7", "4.0"), "参数代号'TM02/1'的结束位'4.0'取值包含有0~9以外的特殊字符'.'"},
        {"end full-width", bitValue("二进制", "1b", "7", "４"), "参数代号'TM02/1'的结束位'４'取值包含有0~9以外的特殊字符'４'"},
        {"start below end", bitValue("二进制", "1b", "2", "5"), "参数代号'TM02/1'的起始位'2'小于结束位'5'"},
        {"start beyond the byte", bitValue("二进制", "1b", "8", "4"), "参数代号'TM02/1'的起始位'8'超过路号字节数'1'"},
        {"malformed 路号", bitValue("二进制", "1b", "0", "0", "5"), "参数代号'TM02/1'的起始位'0'超过路号字节数'0'"},
        {"last bit of 10^11 bytes", bitValue("二进制", "1b", "799999999999", "799999999999", "0-99999999999"), std::nullopt},
        {"beyond 10^11 bytes", bitValue("二进制", "1b", "800000000000", "0", "0-99999999999"),
         "参数代号'TM02/1'的起始位'800000000000'超过路号字节数'100000000000'"},
    });
}

TEST(BitValue, ValueAndLimits)
{
    // The limits must stay "/" here as for byte values, but several messages are worded
    // differently, so expected lines cannot be copied from the byte table.
    expectLines(bitvalue_proofreader, {
        {"carriage return", bitValue("二进制", "10\r10b"), "参数代号'TM02/1'的值中包含换行符"},
        {"space", bitValue("二进制", "10 10b"), "参数代号'TM02/1'的值'10 10b'中包含空格"},
        {"empty", bitValue("二进制", "nan"), "参数代号'TM02/1'的值类型是'位/值'，但值却为空"},
        {"slash", bitValue("二进制", "/"), "参数代号'TM02/1'的值类型是'位/值'，但值却为空"},
        {"lower", with(bitValue(), [](Texts &t) { t.lower = "<5"; }), "参数代号'TM02/1'的下限'&lt;5'应该为'/'"},
        {"upper", with(bitValue(), [](Texts &t) { t.upper = ">5"; }), "参数代号'TM02/1'的上限'&gt;5'应该为'/'"},
    });
}

TEST(BitValue, BinaryAgainstBytesThenField)
{
    // Two lengths apply in turn: eight digits per byte, then start - end + 1 digits for the field.
    // With bits 7 to 4 of one byte, "10101b" passes the first with five digits and fails the
    // second, which allows four. Nine digits break both, and the byte line is the one given. A
    // formula leaves the field rule in force. The wrong digit is quoted in this message, while the
    // byte proofreader prints it bare.
    expectLines(bitvalue_proofreader, {
        {"four digits in four bits", bitValue("二进制", "1010b"), std::nullopt},
        {"five digits", bitValue("二进制", "10101b"), "参数代号'TM02/1'的显示格式为'二进制'，但值'10101b'超过起始位'7' 到结束位'4'"},
        {"nine digits: the byte first", bitValue("二进制", "101010101b"), "参数代号'TM02/1'的显示格式为'二进制'，但值'101010101b'超过路号的字节数'1'"},
        {"no b", bitValue("二进制", "1010"), "参数代号'TM02/1'的显示格式为'二进制'，但值'1010'后未添加'b'"},
        {"digit, quoted", bitValue("二进制", "1020b"), "参数代号'TM02/1'的显示格式为'二进制'，但值'1020b'的字符'2'取值超过'0~1'"},
        {"one-bit field", bitValue("二进制", "1b", "0", "0"), std::nullopt},
        {"formula does not waive the field", with(bitValue("二进制", "10101b"), [](Texts &t) { t.formula = "x"; }),
         "参数代号'TM02/1'的显示格式为'二进制'，但值'10101b'超过起始位'7' 到结束位'4'"},
    });
}

TEST(BitValue, OtherNotationsAgainstTheBytes)
{
    // Outside binary, the width of the field is not compared: 200 needs eight bits and still
    // passes in a field of four, because only the byte bound of 255 applies. Unlike for byte
    // values, a formula does not waive that bound, so 256 fails with or without one. Hexadecimal
    // again counts digits, which is why "0FFH" is too long.
    expectLines(bitvalue_proofreader, {
        {"200 in a four-bit field of one byte", bitValue("十进制", "200"), std::nullopt},
        {"256 in one byte", bitValue("十进制", "256"), "参数代号'TM02/1'的显示格式为'十进制'，但值'256'超过路号的字节数'1'"},
        {"256 with a formula", with(bitValue("十进制", "256"), [](Texts &t) { t.formula = "x"; }),
         "参数代号'TM02/1'的显示格式为'十进制'，但值'256'超过路号的字节数'1'"},
        {"decimal leading zero", bitValue("十进制", "01"), "参数代号'TM02/1'的显示格式为'十进制'，但值'01'却以'0'开头"},
        {"decimal character", bitValue("十进制", "1b"), "参数代号'TM02/1'的显示格式为'十进制'，但值'1b'的字符'b'取值超过'0~9'"},
        {"float inside", bitValue("浮点", "255.0"), std::nullopt},
        {"float above", bitValue("浮点", "255.01"), "参数代号'TM02/1'的显示格式为'浮点'，但值'255.01'超过路号的字节数'1'"},
        {"float character", bitValue("浮点", "1,5"), "参数代号'TM02/1'的显示格式为'浮点'，但值'1,5'的字符','取值超过'0~9'和'.'"},
        {"hex two digits", bitValue("十六进制", "FFH"), std::nullopt},
        {"hex three digits", bitValue("十六进制", "0FFH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'0FFH'超过路号的字节数'1'"},
        {"hex lower case", bitValue("十六进制", "aH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'aH'未大写"},
        {"hex no H", bitValue("十六进制", "A"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'A'后未添加'H'"},
        {"hex digit", bitValue("十六进制", "GH"), "参数代号'TM02/1'的显示格式为'十六进制'，但值'GH'的字符'G'取值超过'0~F'"},
        {"其他", bitValue("其他", "3"), "参数代号'TM02/1'的显示格式为'其他'，数据类型'位/值'应该为范围，且不应该填值'3'"},
    });
    // As for byte values, text made of permitted characters that forms no number ends the run.
    expectRunEnds(bitvalue_proofreader, {
        {"lone minus", bitValue("十进制", "-")},
        {"two points", bitValue("浮点", "1.2.3")},
    });
}

TEST(ValueProof, LineCarriesTheCellItSpeaksOf)
{
    // This local Case hides the table alias of the same name. It names the proofreader per record,
    // so one loop covers both, and the field whose cell the line must point to.
    struct Case {
        Proofreader proofreader;
        Texts texts;
        ParamField field;
    };
    const Case cases[] = {
        {bytevalue_proofreader, with(byteValue(), [](Texts &t) { t.startBit = "1"; }), ParamField::StartBit},
        {bytevalue_proofreader, byteValue("十进制", "256"), ParamField::Value},
        {bytevalue_proofreader, with(byteValue(), [](Texts &t) { t.upper = "1"; }), ParamField::Upper},
        {bytevalue_proofreader, byteValue("ASCII", "1"), ParamField::DisplayFormat},
        {bitvalue_proofreader, bitValue("二进制", "1b", "7", "x"), ParamField::EndBit},
        {bitvalue_proofreader, with(bitValue(), [](Texts &t) { t.lower = "1"; }), ParamField::Lower},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        // The scope supplies the row, 9, and a column of -1. The proofreader must replace that
        // column with the one params() gave the faulty cell, so a line that kept the scope's
        // column would fail below. The object has to stay alive during the call.
        const PlaceScope atRow(sink, Place{"/w.xls", "包1", 0, 9, -1});
        c.proofreader(sink, c.texts.params());
        // An assertion rather than an expectation, because the next lines index the first line and
        // would read past the end of an empty list.
        ASSERT_EQ(sink.placedLines().size(), 1u);
        EXPECT_EQ(sink.placedLines()[0].place.row, 9);
        EXPECT_EQ(sink.placedLines()[0].place.column, 3 + int(c.field));
    }
}

// ---------------------------------------------------------------------------
// Robustness: any texts at all either give at most one line or end the run.

namespace {

// Mixes texts the rules treat specially ("nan", "/", suffixes, format names) with near misses such
// as "5-", "-0" and "15-12". "%1" and "{value}" would show up if a message were built by filling
// placeholders in text that already holds cell contents. The mathematical zero takes two UTF-16
// units, and QChar(0xDC00) is half of such a pair on its own.
QStringList trickyTexts()
{
    QStringList t = {"", "nan", "/", "-", "--5", "0", "-0", "00", "7", "8", "15", "255", "256", "1e400", "0x",
                     "H", "b", "FFH", "ffH", "0101b", "１２", "ＦＦＨ", ".", "5.", ".5", "1.2.3", "\r", " ", "\t",
                     "<5", ">=5", "{value}", "%1", "ß", QString::fromUtf8("𝟘"), QString(QChar(0xDC00)), "0-0",
                     "2-3", "1-99999999999", "5-", "-5", "15-12", "7a", "Multivalued=X", "二进制", "十进制",
                     "浮点", "十六进制", "其他", "ASCII", "x"};
    // These strain number conversion: 1000 nines exceed the largest double, about 1.8e308, and a
    // one after 400 zeros is too small for a double to tell from zero. Thirty nines fit a double
    // but no 64-bit integer.
    t << QString(1000, '9') << "-" + QString(1000, '9') << QString(400, '9') + ".5" << "0." + QString(400, '0') + "1"
      << QString(300, 'F') + "H" << QString(300, '1') + "b" << QString(30, '9');
    return t;
}

} // namespace

TEST(ValueProofRobustness, RandomTextsReturnOrEndTheRun)
{
    const QStringList pool = trickyTexts();
    // The fixed seed makes a failing round come back on the next run with the same library.
    std::mt19937 random(1215);
    // Both ends of this distribution are included, hence the size less one.
    std::uniform_int_distribution<int> pick(0, pool.size() - 1);
    // Keeping about half of the twelve texts lets many records get past the early rules. If every
    // text were replaced, most would stop at the first check and the later ones would hardly be
    // reached.
    std::bernoulli_distribution keep(0.5);
    const ParameterTexts bases[] = {byteValue().params(), bitValue().params(), bitValue("十进制", "9").params()};
    for (int round = 0; round < 4000; ++round) {
        for (const ParameterTexts &base : bases) {
            // A fresh copy each time, so changes do not pile up from round to round.
            ParameterTexts p = base;
            for (QString &text : p.text)
                if (!keep(random))
                    text = pool[pick(random)];
            // Both proofreaders get each record, including those built for the other value type,
            // since neither may rely on being handed matching cells. That makes 4000 * 3 * 2 =
            // 24000 calls.
            expectReturnsOrEndsRun(bytevalue_proofreader, p);
            expectReturnsOrEndsRun(bitvalue_proofreader, p);
        }
    }
}

TEST(ValueProofRobustness, LongTextInEveryField)
{
    // One text for each notation, long enough that work growing with the square of the length
    // would be felt, and one of 100000 characters that are not digits at all.
    const QStringList longTexts = {QString(100000, '9'), QString(100000, 'F') + "H", QString(100000, '1') + "b",
                                   "0." + QString(100000, '5'), QString(100000, QChar(0x4E00))};
    for (const QString &text : longTexts) {
        for (int field = 0; field < 12; ++field) {
            // Taken by value, because the elements of a braced list are const and the text is
            // replaced below. Only one cell is changed at a time, so the rest of the record still
            // passes and the long text is what the rules meet.
            for (ParameterTexts p : {byteValue().params(), bitValue().params()}) {
                p.text[field] = text;
                expectReturnsOrEndsRun(bytevalue_proofreader, p);
                expectReturnsOrEndsRun(bitvalue_proofreader, p);
            }
        }
    }
}
