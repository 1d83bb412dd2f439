// Proofreaders of ranged parameters: each record gives the line of the first
// rule it fails, or none. Tables list the twelve texts of a record as changes
// to a record that passes, and the line expected.
#include "checks/parameters/range_proof.h"
#include "errors.h"
#include "proofreader_tables.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace tabrix;
using namespace tabrix::range_proof;
using tabrix::test::RecordingSink;

namespace {

// A record's twelve texts; the defaults pass the byte-range proofreader.
struct Texts {
    // First and last byte position, both counted: "2-3" is 3-2+1 = 2 bytes and "4-4" is one. Text
    // without a dash, such as "7", counts as zero bytes.
    QString luhao = "2-3";
    // Quoted in the expected lines of both proofreaders. A code starting with "Multivalued=" marks
    // an extra value row, which may carry a value.
    QString code = "TM01/1";
    QString subCode = "1";
    QString dataType = "双字";
    QString display = "十进制";
    QString valueType = "字节/范围";
    // "/" stands for "not given". A byte range must have it in both bit cells and in the value,
    // while a bit range rejects it in the bit cells.
    QString startBit = "/";
    QString endBit = "/";
    QString value = "/";
    // A limit is a comparison sign followed by a number. 65535 is 2^16-1, the largest number the
    // two bytes of "2-3" hold, so this record sits exactly on the bound.
    QString lower = ">=0";
    QString upper = "<=65535";
    // "/" means no formula, which keeps the byte-width rule in force. Any formula text waives that
    // rule for byte ranges but not for bit fields.
    QString formula = "/";

    ParameterTexts params() const
    {
        ParameterTexts p;
        // The order has to agree with the values of ParamField, because the tests index these
        // texts with ParamField::Lower and expect a line's column to be 10 plus the field's value.
        // A new or moved text must be changed in both places.
        p.text = {luhao, code, subCode, dataType, display, valueType,
                  startBit, endBit, value, lower, upper, formula};
        // Each text gets a column of its own, so the column of a reported line shows which cell
        // was blamed: the lower limit at index 9 gets column 19.
        for (int i = 0; i < 12; ++i)
            p.column[i] = 10 + i;
        return p;
    }
};

// A passing bit field: bits 7 to 4 of one byte, decimal 0..15.
Texts bitField()
{
    // Starts from the byte-range defaults, so the code, the value and the formula are the same in
    // both kinds of record.
    Texts t;
    // One byte offers bits 0 to 7. Start bit 7 and end bit 4 make 7-4+1 = 4 bits, whose largest
    // number is 2^4-1 = 15, the upper limit set below.
    t.luhao = "3-3";
    t.dataType = "单字";
    t.valueType = "位/范围";
    t.startBit = "7";
    t.endBit = "4";
    t.lower = ">=0";
    t.upper = "<=15";
    return t;
}

using tabrix::test::expectReturnsOrEndsRun;
using tabrix::test::Proofreader;
using tabrix::test::with;
using Tables = tabrix::test::ProofreaderTable<Texts>;
using Case = Tables::Case;
// Pointers to static functions of the table type, so the tests can call them by a short name. A
// pointer carries no default arguments, so a call has to pass them all.
constexpr auto proofread = &Tables::proofread;
// Rows are a name, a record and the expected line; std::nullopt says that the record passes.
constexpr auto expectLines = &Tables::expectLines;
// Rows carry no line here, because these records end the run instead of being reported.
constexpr auto expectRunEnds = &Tables::expectRunEnds;

// Builds a byte-range record from its limits. The defaults give two bytes and no formula, so the
// width rule applies unless a case passes another text.
Texts byteLimits(const char *display, const char *lower, const char *upper, const char *luhao = "2-3",
                 const char *formula = "/")
{
    // The texts are converted to QString before the function returns, so a caller may pass c_str()
    // of a temporary std::string.
    Texts t;
    t.display = display;
    t.lower = lower;
    t.upper = upper;
    t.luhao = luhao;
    t.formula = formula;
    return t;
}

// The bit-field counterpart of byteLimits. It takes the bit positions instead of a formula; the
// one case that needs a formula sets it with a change on top.
Texts bitLimits(const char *display, const char *lower, const char *upper, const char *startBit = "7",
                const char *endBit = "4", const char *luhao = "3-3")
{
    Texts t = bitField();
    t.display = display;
    t.lower = lower;
    t.upper = upper;
    t.startBit = startBit;
    t.endBit = endBit;
    t.luhao = luhao;
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared pieces

TEST(RangeProofSets, CharacterSetsAndDisplayKinds)
{
    // The sets decide which characters a limit may hold before it is read as a number.
    EXPECT_TRUE(in_bin_num('1'));
    EXPECT_FALSE(in_bin_num('2'));
    // The minus belongs to the decimal set so that negative limits pass. As a result "5-3" also
    // gets through the character rule and is stopped only when the number is read.
    EXPECT_TRUE(in_dec_num('-'));
    EXPECT_FALSE(in_dec_num('.'));
    EXPECT_TRUE(in_float_num('.'));
    EXPECT_TRUE(in_hex_num('F'));
    EXPECT_FALSE(in_hex_num('f'));
    // Full-width forms look like digits and letters but are different characters. A Unicode-aware
    // test such as QChar::isDigit would accept the full-width 1, so the sets must be plain ASCII.
    EXPECT_FALSE(in_hex_num(QChar(0xFF26))); // full-width F
    EXPECT_FALSE(in_dec_num(QChar(0xFF11))); // full-width 1

    // The result is the first offender in reading order: "a" at index 2, not the later "b".
    EXPECT_EQ(first_outside(u"12a3b", in_digits), "a");
    // A null string means that every character is inside the set, which callers can tell from a
    // found character.
    EXPECT_TRUE(first_outside(u"123", in_digits).isNull());
    // This digit lies outside the basic plane and takes two UTF-16 units. Returning just the first
    // unit would put half a character into the line.
    EXPECT_EQ(first_outside(QString::fromUtf8("1𝟘"), in_digits), QString::fromUtf8("𝟘")); // a pair stays whole

    EXPECT_EQ(display_kind("二进制"), DisplayKind::Binary);
    EXPECT_EQ(display_kind("十进制"), DisplayKind::Decimal);
    EXPECT_EQ(display_kind("浮点"), DisplayKind::Float);
    EXPECT_EQ(display_kind("十六进制"), DisplayKind::Hex);
    // Other is a kind with rules of its own and is not the fallback. Texts that match no kind give
    // Unknown.
    EXPECT_EQ(display_kind("其他"), DisplayKind::Other);
    // The whole text has to match: this one begins two valid names and is still Unknown.
    EXPECT_EQ(display_kind("十"), DisplayKind::Unknown);
    EXPECT_EQ(display_kind("ASCII"), DisplayKind::Unknown);
}

// A one-character sign gets a space after it, so in both forms the number starts at index 2. This
// is why expected lines quote "<256" as "&lt; 256". A lone ">" becomes "> " with an empty number
// part, and texts without a sign stay as they are.
TEST(RangeProofSets, NormalFormOfLimits)
{
    const std::pair<const char *, const char *> cases[] = {
        {">5", "> 5"}, {"<5", "< 5"}, {">=5", ">=5"}, {"<=5", "<=5"}, {">", "> "}, {"<", "< "}, {"5", "5"}, {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(normal_limit(in), QString(out)) << in;
}

// The quick looks that let most texts skip a search: a text with a carriage
// return or a space (or anything else at or below the space) must never be
// passed over, wherever the character stands among four at a time and
// whatever surrounds it (characters with the top bit set, the space's
// neighbours).
TEST(RangeProofSets, QuickLooksAtTextsNeverMissWhatTheyLookFor)
{
    // The space and four characters below it, the zero character included, since a text may hold
    // one without ending there.
    const char16_t below[] = {u'\r', u' ', u'\t', u'\0', u'\n'};
    // Fillers that must not count. '!' is one above the space, 0x8020 and 0x8000 are the space and
    // zero with the top bit set, and 0xa0 is the no-break space, which lies above the plain one.
    const char16_t around[] = {u'!', u'A', u'\x7f', u'\x8020', u'\x8000', u'参', u'\xffff', u'\xa0'};
    for (const char16_t filler : around) {
        // The lengths cover texts shorter than one group of four, whole groups at 4 and 8, and a
        // leftover after them, such as 9 = 4+4+1.
        for (int length = 1; length <= 9; ++length) {
            const QString plain(length, QChar(filler));
            EXPECT_FALSE(may_hold_cr_or_space(plain)) << int(filler) << " x" << length;
            for (const char16_t c : below)
                for (int at = 0; at < length; ++at) {
                    QString text = plain;
                    text[at] = QChar(c);
                    EXPECT_TRUE(may_hold_cr_or_space(text)) << int(filler) << " x" << length << ", " << int(c) << " at " << at;
                }
        }
    }
    // An empty text has nothing to find, and a null QString must be handled like one.
    EXPECT_FALSE(may_hold_cr_or_space(QString()));

    // Upper case here means that no letter is lower case, so the empty text, digits and Chinese
    // characters pass. Accented and full-width letters have case too, so looking at ASCII alone
    // would not be enough.
    const std::pair<const char *, bool> upper[] = {
        {"", true},     {"1FH", true},     {"> 0AB", true}, {"1fH", false}, {"abc", false},
        {"É0", true},   {"é0", false},     {"ＡＢ", true},  {"ａ", false},  {"参数", true},
    };
    for (const auto &[text, expected] : upper)
        EXPECT_EQ(is_upper_case(QString::fromUtf8(text)), expected) << text;
}

// A number exceeds b bits when it is greater than 2^b-1. For 8 bits 255 fits and 256 does not;
// zero bits hold nothing above 0.
TEST(RangeProofSets, BitBoundsAtTheirEdges)
{
    struct Case {
        const char *number;
        long bits;
        bool exceeds;
    };
    // The numbers are texts because 18446744073709551616 is 2^64, one more than a 64-bit integer
    // can hold. A negative number exceeds no bound, not even that of zero bits.
    const Case cases[] = {
        {"255", 8, false}, {"256", 8, true}, {"65535", 16, false}, {"65536", 16, true},
        {"1", 1, false},   {"2", 1, true},   {"0", 0, false},       {"1", 0, true},
        {"-5", 0, false},  {"18446744073709551615", 64, false},     {"18446744073709551616", 64, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exceeds_bits(parse_number(c.number, NumberMode::Integer), c.bits), c.exceeds) << c.number;

    // Fractions count as the next integer up; infinities are beyond any bound.
    EXPECT_FALSE(exceeds_bits(Number(255.0), 8));
    // 255.5 counts as 256, which is above 2^8-1 = 255, while 255.0 in the check before stays on
    // the bound.
    EXPECT_TRUE(exceeds_bits(Number(255.5), 8));
    // The size of a negative number plays no part, so even this one fits in 8 bits.
    EXPECT_FALSE(exceeds_bits(Number(-1e300), 8));
    // HUGE_VAL is infinity as a double, so the answer must be true however large the bound. The
    // bit count is an mpz_class because it may be larger than a long on some platforms.
    EXPECT_TRUE(exceeds_bits(Number(HUGE_VAL), mpz_class("1000000000000")));
    // A bound of 8 * 10^11 bits is never built.
    EXPECT_FALSE(exceeds_bits(parse_number(QString(1000, '9'), NumberMode::Integer), mpz_class("800000000000")));
}

// ---------------------------------------------------------------------------
// Byte range

TEST(ByteRange, BitsAndValueMustBeSlash)
{
    // Each failing case changes a single text, so the line can come from no other rule. The text
    // "nan" is not accepted in place of "/".
    expectLines(byterange_proofreader, {
        {"passing record", Texts{}, std::nullopt},
        {"start bit given", with(Texts{}, [](Texts &t) { t.startBit = "7"; }),
         "参数代号'TM01/1'的起始位'7'应该为'/'"},
        {"start bit empty", with(Texts{}, [](Texts &t) { t.startBit = "nan"; }),
         "参数代号'TM01/1'的起始位'nan'应该为'/'"},
        {"end bit given", with(Texts{}, [](Texts &t) { t.endBit = "0"; }),
         "参数代号'TM01/1'的结束位'0'应该为'/'"},
        {"value on the first row", with(Texts{}, [](Texts &t) { t.value = "5"; }),
         "参数代号'TM01/1'的值类型'字节/范围'，但值'5'却不是'/'"},
        {"value on an extra value row", with(Texts{}, [](Texts &t) {
             // The same value fails in the case above. The "Multivalued=" code alone lifts the
             // rule.
             t.value = "5";
             t.code = "Multivalued=TM01/1";
         }),
         std::nullopt},
    });
}

// Rules shared by both range proofreaders, run on a record of each.
TEST(RangeLimitPrechecks, SameLinesForBytesAndBits)
{
    // Builds the table for a given passing record, so one list of expectations serves both
    // proofreaders.
    const auto cases = [](const Texts &base) {
        auto limits = [&](const char *display, const QString &lower, const QString &upper) {
            Texts t = base;
            t.display = display;
            t.lower = lower;
            t.upper = upper;
            return t;
        };
        // The lines quote the value type, which is the one part that differs between the two
        // records.
        const QString vt = base.valueType;
        // The rows fix the order of the rules: carriage returns in both limits, then spaces in
        // both, then "/", then the leading sign, with the lower limit before the upper at each
        // step. Hexadecimal may have "/" in both limits but not in just one; decimal and other may
        // not have it at all. An empty QString stands for a record that passes.
        return std::vector<std::pair<Texts, QString>>{
            {limits("十进制", ">=\r0", "<=\r5"), "参数代号'TM01/1'的下限中包含换行符"},
            {limits("十进制", ">=0", "<=\r5"), "参数代号'TM01/1'的上限中包含换行符"},
            {limits("十进制", ">= 0", "<=\r5"), "参数代号'TM01/1'的上限中包含换行符"}, // all carriage returns first
            {limits("十进制", ">= 0", "<= 5"), "参数代号'TM01/1'的下限'&gt;= 0'中包含空格"},
            {limits("十进制", ">=0", "<= 5"), "参数代号'TM01/1'的上限'&lt;= 5'中包含空格"},
            {limits("十六进制", "/", "/"), QString()},
            {limits("十六进制", "/", "<=FH"), "参数代号'TM01/1'的值类型'" + vt + "'显示格式为十六进制，但下限为'/'"},
            {limits("十六进制", ">=0H", "/"), "参数代号'TM01/1'的值类型'" + vt + "'显示格式为十六进制，但上限为'/'"},
            {limits("其他", "/", "/"), "参数代号'TM01/1'的值类型'" + vt + "'，但下限为'/'"},
            {limits("十进制", "/", "/"), "参数代号'TM01/1'的值类型'" + vt + "'，但下限为'/'"},
            {limits("十进制", ">=0", "/"), "参数代号'TM01/1'的值类型'" + vt + "'，但上限为'/'"},
            {limits("十进制", "0", "<=5"), "参数代号'TM01/1'的下限'0'不是以'大于号&gt;'开始"},
            {limits("十进制", "nan", "nan"), "参数代号'TM01/1'的下限'nan'不是以'大于号&gt;'开始"},
            {limits("十进制", "", "<=5"), "参数代号'TM01/1'的下限''不是以'大于号&gt;'开始"},
            {limits("十进制", "<=0", "<=5"), "参数代号'TM01/1'的下限'&lt;=0'不是以'大于号&gt;'开始"},
            {limits("十进制", ">=0", ">=5"), "参数代号'TM01/1'的上限'&gt;=5'不是以'小于号&lt;'开始"},
            {limits("十进制", ">=0", "nan"), "参数代号'TM01/1'的上限'nan'不是以'小于号&lt;'开始"},
            // Display formats are only looked at after the limits pass.
            {limits("ASCII", "/", "<=5"), "参数代号'TM01/1'的值类型'" + vt + "'，但下限为'/'"},
        };
    };
    // The bit record has valid bit positions, so its own rules for them stay silent and the shared
    // rules get to speak.
    for (const auto &[name, proofreader, base] :
         {std::tuple<const char *, Proofreader, Texts>{"byte range", byterange_proofreader, Texts{}},
          std::tuple<const char *, Proofreader, Texts>{"bit range", bitrange_proofreader, bitField()}}) {
        for (const auto &[texts, line] : cases(base)) {
            // The rows have no names, so the trace gives the proofreader and the two limits when
            // one fails.
            SCOPED_TRACE(std::string(name) + " " + texts.lower.toStdString() + " " + texts.upper.toStdString());
            // A missing line becomes an empty string. Null and empty QStrings compare equal, so
            // one comparison serves passing and failing rows.
            EXPECT_EQ(proofread(proofreader, texts).value_or(QString()), line);
        }
    }
}

// Characters are checked in both limits before widths: with ">=99999999" and "<=y" the "y" is
// reported although the lower limit is too wide. Within a rule the lower limit comes first, so
// ">=65536" is reported ahead of "<=70000".
TEST(ByteRange, DecimalWidthOrderAndCharacters)
{
    // Width and order look at the number alone and ignore whether the sign excludes it. "<256" in
    // one byte is too large although 255 is the highest number it admits, and ">5" with "<5"
    // counts as in order. The "e" of 1e400 is refused as a character, so exponents are never read.
    expectLines(byterange_proofreader, {
        {"two bytes full", byteLimits("十进制", ">=0", "<=65535"), std::nullopt},
        {"two bytes plus one", byteLimits("十进制", ">=0", "<=65536"),
         "参数代号'TM01/1'的上限'&lt;=65536'超过路号的字节数'2'"},
        {"lower beyond", byteLimits("十进制", ">=65536", "<=70000"),
         "参数代号'TM01/1'的下限'&gt;=65536'超过路号的字节数'2'"},
        {"one byte 255", byteLimits("十进制", ">=0", "<=255", "4-4"), std::nullopt},
        {"one byte 256", byteLimits("十进制", ">=0", "<256", "4-4"),
         "参数代号'TM01/1'的上限'&lt; 256'超过路号的字节数'1'"},
        {"eight bytes", byteLimits("十进制", ">=0", "<=18446744073709551615", "0-7"), std::nullopt},
        {"eight bytes plus one", byteLimits("十进制", ">=0", "<=18446744073709551616", "0-7"),
         "参数代号'TM01/1'的上限'&lt;=18446744073709551616'超过路号的字节数'8'"},
        {"with a formula no width", byteLimits("十进制", ">=0", "<=65536", "2-3", "x*0.1"), std::nullopt},
        {"with a formula the order", byteLimits("十进制", ">=70000", "<=65536", "2-3", "x*0.1"),
         "参数代号'TM01/1'的上限'&lt;=65536'小于下限'&gt;=70000'"},
        {"order in normal form", byteLimits("十进制", ">10", "<5"), "参数代号'TM01/1'的上限'&lt; 5'小于下限'&gt; 10'"},
        {"equal limits", byteLimits("十进制", ">5", "<5"), std::nullopt},
        {"negative lower", byteLimits("十进制", ">=-5", "<=5"), std::nullopt},
        {"leading zeros", byteLimits("十进制", ">=007", "<=010"), std::nullopt},
        {"lower character", byteLimits("十进制", ">=1a", "<=5"), "参数代号'TM01/1'的下限'&gt;=1a'字符'a'取值超过'0~9'"},
        {"upper character", byteLimits("十进制", ">=1", "<=5.5"), "参数代号'TM01/1'的上限'&lt;=5.5'字符'.'取值超过'0~9'"},
        {"full-width digit", byteLimits("十进制", ">=１", "<=5"), "参数代号'TM01/1'的下限'&gt;=１'字符'１'取值超过'0~9'"},
        {"character is escaped", byteLimits("十进制", ">=<5", "<=5"), "参数代号'TM01/1'的下限'&gt;=&lt;5'字符'&lt;'取值超过'0~9'"},
        {"exponent", byteLimits("十进制", ">=1e400", "<=5"), "参数代号'TM01/1'的下限'&gt;=1e400'字符'e'取值超过'0~9'"},
        {"lower characters before upper", byteLimits("十进制", ">=x", "<=y"), "参数代号'TM01/1'的下限'&gt;=x'字符'x'取值超过'0~9'"},
        {"characters before width", byteLimits("十进制", ">=99999999", "<=y"), "参数代号'TM01/1'的上限'&lt;=y'字符'y'取值超过'0~9'"},
    });
}

// A fraction is rounded up before it meets the byte bound: 65535.5 counts as 65536, one above
// 2^16-1, while 65535.0 fits.
TEST(ByteRange, FloatingPoint)
{
    // The 400-digit number is beyond the range of a double and must still be reported as too wide,
    // not end the run. A formula waives the width but not the character rule. Limits are compared
    // as numbers, also when one is whole and the other a fraction.
    expectLines(byterange_proofreader, {
        {"fractions", byteLimits("浮点", ">=-0.5", "<=65535.0"), std::nullopt},
        {"just above the bound", byteLimits("浮点", ">=0", "<=65535.5"),
         "参数代号'TM01/1'的上限'&lt;=65535.5'超过路号的字节数'2'"},
        {"huge integer part", byteLimits("浮点", ">=0", ("<=" + std::string(400, '9') + ".5").c_str()),
         ("参数代号'TM01/1'的上限'&lt;=" + std::string(400, '9') + ".5'超过路号的字节数'2'").c_str()},
        {"with a formula", byteLimits("浮点", ">=0", "<=1e5", "2-3", "x"), "参数代号'TM01/1'的上限'&lt;=1e5'字符'e'取值超过'0~9'和'.'"},
        {"order", byteLimits("浮点", ">=2.5", "<=2.25"), "参数代号'TM01/1'的上限'&lt;=2.25'小于下限'&gt;=2.5'"},
        {"integer against fraction", byteLimits("浮点", ">=3", "<=2.5"), "参数代号'TM01/1'的上限'&lt;=2.5'小于下限'&gt;=3'"},
        {"character", byteLimits("浮点", ">=0,5", "<=1"), "参数代号'TM01/1'的下限'&gt;=0,5'字符','取值超过'0~9'和'.'"},
    });
}

// Width is counted in digits, two to a byte, so leading zeros matter: 0FFH has three digits and is
// too wide for one byte although its value is 255. Bit fields go by the value instead.
TEST(ByteRange, HexadecimalAndOther)
{
    // The upper-case rule comes before the one for the closing H, so "FFh" is reported as not
    // upper case, not as lacking its H. The X of "0XFFH" passes the case rule and is caught as a
    // character. With zero bytes even one digit is too many, where a decimal limit ends the run.
    expectLines(byterange_proofreader, {
        {"full range", byteLimits("十六进制", ">=0000H", "<=FFFFH"), std::nullopt},
        {"lower case digits", byteLimits("十六进制", ">=ffH", "<=FFH"), "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=ffH'未大写"},
        {"lower case h", byteLimits("十六进制", ">=FFh", "<=FFH"), "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=FFh'未大写"},
        {"upper not upper case", byteLimits("十六进制", ">=0H", "<=aH"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=aH'未大写"},
        {"no H", byteLimits("十六进制", ">=00", "<=FFH"), "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=00'后未添加'H'"},
        {"upper no H", byteLimits("十六进制", ">=00H", "<=FF"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=FF'后未添加'H'"},
        {"other needs H too", byteLimits("其他", ">=10", "<=20"), "参数代号'TM01/1'的显示格式为'其他'，但下限'&gt;=10'后未添加'H'"},
        {"digit outside", byteLimits("十六进制", ">=0GH", "<=FFH"), "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=0GH'字符'G'取值超过'0~F'"},
        {"x of 0x", byteLimits("十六进制", ">=0H", "<=0XFFH"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=0XFFH'字符'X'取值超过'0~F'"},
        {"leading zero counts", byteLimits("十六进制", ">=0FFH", "<=FFH", "4-4"),
         "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=0FFH'超过路号的字节数'1'"},
        {"upper too wide", byteLimits("十六进制", ">=00H", "<=10000H"),
         "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=10000H'超过路号的字节数'2'"},
        {"width waived with a formula", byteLimits("十六进制", ">=0FFH", "<=100H", "4-4", "x+1"), std::nullopt},
        {"order", byteLimits("十六进制", ">=10H", "<=0FH"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=0FH'小于下限'&gt;=10H'"},
        {"order with exclusive limits", byteLimits("其他", ">1FH", "<1EH"), "参数代号'TM01/1'的显示格式为'其他'，但上限'&lt; 1EH'小于下限'&gt; 1FH'"},
        {"malformed 路号 is zero bytes", byteLimits("十六进制", ">=0H", "<=1H", "7"),
         "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=0H'超过路号的字节数'0'"},
    });
}

// An unknown format is treated as whole decimal numbers without a width rule, so 99999999999
// passes in two bytes. The bit-range proofreader rejects such a format outright.
TEST(ByteRange, BinaryAndUnknownDisplayFormats)
{
    // The order compares values, not texts: 9 is below 10 although "9" sorts after "10".
    expectLines(byterange_proofreader, {
        {"binary never fits bytes", byteLimits("二进制", ">=0b", "<=1b"), "参数代号'TM01/1'的显示格式'二进制'与值类型'字节/范围'不匹配"},
        {"unknown passes in order", byteLimits("ASCII", ">=0", "<=99999999999"), std::nullopt},
        {"unknown order", byteLimits("ASCII", ">=10", "<=9"), "参数代号'TM01/1'的显示格式为'ASCII'，但上限'&lt;=9'小于下限'&gt;=10'"},
        {"unknown character", byteLimits("nan", ">=1", "<=A"), "参数代号'TM01/1'的显示格式为'nan'，但上限'&lt;=A'字符'A'取值超过'0~9'"},
    });
}

// These limits pass the sign and character rules, because "-" and "." are allowed characters and
// an empty number part has no character to refuse. Reading the number then fails.
TEST(ByteRange, NumbersThatCannotBeReadEndTheRun)
{
    // A formula waives the width check but not the reading, so those cases end the run as well.
    // Byte counts below one, such as 12-15+1 = -2 for "15-12", leave a decimal limit without a
    // bound to compare with.
    expectRunEnds(byterange_proofreader, {
        {"empty number part", byteLimits("十进制", ">=", "<=5")},
        {"lone minus", byteLimits("十进制", ">=-", "<=5")},
        {"minus inside", byteLimits("十进制", ">=5-3", "<=5")},
        {"with a formula too", byteLimits("十进制", ">=0", "<=5-3", "2-3", "x")},
        {"two points", byteLimits("浮点", ">=1.2.3", "<=5")},
        {"bare point", byteLimits("浮点", ">=0", "<=.")},
        {"no byte bound for zero bytes", byteLimits("十进制", ">=0", "<=5", "7")},
        {"nor for a reversed 路号", byteLimits("十进制", ">=0", "<=5", "15-12", "x")},
        {"hexadecimal without digits", byteLimits("十六进制", ">=H", "<=FH", "2-3", "x")},
        {"路号 without an end", byteLimits("十进制", ">=0", "<=5", "5-")},
    });
}

TEST(ByteRange, HugeNumbersAndPositionsStayExact)
{
    // The positions give 99999999999 bytes, a count that does not fit in 32 bits, and their number
    // of bits is eight times that.
    const QString thousand(1000, '9');
    Texts t = byteLimits("十进制", ">=0", "", "1-99999999999");
    t.upper = "<=" + thousand;
    EXPECT_EQ(proofread(byterange_proofreader, t), std::nullopt); // 10^11 bytes hold 1000 digits

    // 100 bytes are 800 bits. 2^800 has 241 digits, far fewer than the 1000 of the limit.
    t.luhao = "0-99";
    EXPECT_EQ(proofread(byterange_proofreader, t),
              "参数代号'TM01/1'的上限'&lt;=" + thousand + "'超过路号的字节数'100'");

    // This is the smallest count that passes: 415 bytes are 3320 bits, and 2^3320 is about 2.6 *
    // 10^999, below the limit of 10^1000-1. An inexact bound could miss this edge.
    t.luhao = "0-415"; // 416 bytes hold 3328 bits, just below 10^1002
    EXPECT_EQ(proofread(byterange_proofreader, t), std::nullopt);

    t.display = "十六进制";
    // Two hundred digits fill 100 bytes exactly, and zeros count as much as the F digits of the
    // upper limit.
    t.lower = ">=" + QString(200, '0') + "H";
    t.upper = "<=" + QString(200, 'F') + "H";
    t.luhao = "0-99";
    EXPECT_EQ(proofread(byterange_proofreader, t), std::nullopt);
    // One byte less leaves room for 198 digits. Both limits are now too wide, and the lower one is
    // reported.
    t.luhao = "0-98";
    EXPECT_EQ(proofread(byterange_proofreader, t),
              "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=" + QString(200, '0') + "H'超过路号的字节数'99'");
}

TEST(ByteRange, LineCarriesTheCellItSpeaksOf)
{
    struct Case {
        Texts texts;
        ParamField field;
    };
    // The case with limits 9 and 1 breaks the order, which involves two cells; the line is placed
    // on the upper limit.
    const Case cases[] = {
        {with(Texts{}, [](Texts &t) { t.startBit = "1"; }), ParamField::StartBit},
        {with(Texts{}, [](Texts &t) { t.endBit = "1"; }), ParamField::EndBit},
        {with(Texts{}, [](Texts &t) { t.value = "1"; }), ParamField::Value},
        {byteLimits("十进制", ">=a", "<=1"), ParamField::Lower},
        {byteLimits("十进制", ">=9", "<=1"), ParamField::Upper},
        {byteLimits("二进制", ">=0", "<=1"), ParamField::DisplayFormat},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        // The scope supplies sheet and row for lines written while it lives, so it has to exist
        // before the proofreader is called. The column must come from the record.
        const PlaceScope atRow(sink, Place{"/w.xls", "包1", 0, 14, -1});
        byterange_proofreader(sink, c.texts.params());
        // A fatal check, because the next line reads the first element.
        ASSERT_EQ(sink.placedLines().size(), 1u);
        const Place place = sink.placedLines()[0].place;
        EXPECT_EQ(place.row, 14);
        EXPECT_EQ(place.sheet, "包1");
        // Params gave column 10+i to text i, so this holds only if the proofreader looked up the
        // column of the blamed field.
        EXPECT_EQ(place.column, 10 + int(c.field));
    }
}

// ---------------------------------------------------------------------------
// Bit range

TEST(BitRange, StartAndEndBits)
{
    // The limits 0 and 1 fit even a field of one bit, so a reported line stems from the bit
    // positions.
    auto bits = [](const char *start, const char *end, const char *luhao = "3-3") {
        return bitLimits("十进制", ">=0", "<=1", start, end, luhao);
    };
    // Bits count from 0 and the start bit is the higher one, so n bytes end at bit 8n-1: 15 fits
    // two bytes and 16 does not. With zero bytes even bit 0 is beyond. "/", "nan" and the empty
    // text all count as no bit given. The 23-digit start bit must be compared exactly, not cut to
    // a machine integer.
    expectLines(bitrange_proofreader, {
        {"passing field", bitField(), std::nullopt},
        {"start bit slash", bits("/", "4"), "参数代号'TM01/1'的起始位'/'为空，与值类型'位/范围'不匹配"},
        {"start bit empty cell", bits("nan", "4"), "参数代号'TM01/1'的起始位'nan'为空，与值类型'位/范围'不匹配"},
        {"start bit empty text", bits("", "4"), "参数代号'TM01/1'的起始位''为空，与值类型'位/范围'不匹配"},
        {"end bit slash", bits("7", "/"), "参数代号'TM01/1'的结束位'/'为空，与值类型'位/范围'不匹配"},
        {"start below end", bits("2", "5"), "参数代号'TM01/1'的起始位'2'小于结束位'5'"},
        {"last bit of one byte", bits("7", "0"), std::nullopt},
        {"beyond one byte", bits("8", "4"), "参数代号'TM01/1'的起始位'8'超过路号字节数'1'"},
        {"last bit of two bytes", bits("15", "15", "0-1"), std::nullopt},
        {"beyond two bytes", bits("16", "15", "0-1"), "参数代号'TM01/1'的起始位'16'超过路号字节数'2'"},
        {"malformed 路号", bits("0", "0", "7"), "参数代号'TM01/1'的起始位'0'超过路号字节数'0'"},
        {"huge start bit", bits("99999999999999999999999", "0", "1-99999999999"),
         "参数代号'TM01/1'的起始位'99999999999999999999999'超过路号字节数'99999999999'"},
        {"value on the first row", with(bitField(), [](Texts &t) { t.value = "3"; }),
         "参数代号'TM01/1'的值类型'位/范围'，但值'3'却不是'/'"},
        {"value on an extra row", with(bitField(), [](Texts &t) {
             // As for byte ranges, the code of an extra value row allows the value.
             t.value = "3";
             t.code = "Multivalued=TM01/1";
         }),
         std::nullopt},
    });
    // A bit position that is neither blank nor a plain number is not reported as a line; it cannot
    // be read and ends the run.
    expectRunEnds(bitrange_proofreader, {
        {"letter", bits("A", "0")},
        {"fraction", bits("7.5", "0")},
        {"dash", bits("7", "3-")},
    });
}

// Width is counted in digits against start-end+1: bits 1 to 0 hold two, so "000b" is too wide
// although its value is 0.
TEST(BitRange, BinaryLimits)
{
    // Binary limits are not compared with each other, so 11b above 01b passes. The closing letter
    // must be a small b. A lone "b" has no digits and passes, while a lone "H" in a hexadecimal
    // limit ends the run.
    expectLines(bitrange_proofreader, {
        {"two-bit field", bitLimits("二进制", ">=00b", "<=11b", "1", "0"), std::nullopt},
        {"three digits", bitLimits("二进制", ">=00b", "<=111b", "1", "0"),
         "参数代号'TM01/1'的显示格式为'二进制'，但上限'&lt;=111b'超过起始位'1'到结束位'0'"},
        {"lower too wide", bitLimits("二进制", ">000b", "<=11b", "1", "0"),
         "参数代号'TM01/1'的显示格式为'二进制'，但下限'&gt; 000b'超过起始位'1'到结束位'0'"},
        {"order not checked", bitLimits("二进制", ">=11b", "<=01b", "1", "0"), std::nullopt},
        {"no b", bitLimits("二进制", ">=00", "<=11b", "1", "0"), "参数代号'TM01/1'的显示格式为'二进制'，但下限'&gt;=00'后未添加'b'"},
        {"upper no b", bitLimits("二进制", ">=00b", "<=11B", "1", "0"), "参数代号'TM01/1'的显示格式为'二进制'，但上限'&lt;=11B'后未添加'b'"},
        {"digit outside", bitLimits("二进制", ">=02b", "<=11b", "1", "0"),
         "参数代号'TM01/1'的显示格式为'二进制'，但下限'&gt;=02b'字符2取值超过0~1"},
        {"upper digit outside", bitLimits("二进制", ">=0b", "<=1-b", "1", "0"),
         "参数代号'TM01/1'的显示格式为'二进制'，但上限'&lt;=1-b'字符-取值超过0~1"},
        {"b alone", bitLimits("二进制", ">=b", "<=b", "1", "0"), std::nullopt},
    });
}

// The bound comes from the bit positions, not from the byte count: bits 7 to 4 are four bits and
// allow 15, and bit 3 alone allows 1.
TEST(BitRange, DecimalAndFloatingPointLimitsAgainstTheField)
{
    // As for bytes, the sign is ignored and fractions round up: ">16" is measured as 16 and 15.01
    // as 16, both above 15. In "0FH" the F is reported because it is the first character outside
    // the set.
    expectLines(bitrange_proofreader, {
        {"four bits full", bitLimits("十进制", ">=0", "<=15"), std::nullopt},
        {"four bits plus one", bitLimits("十进制", ">=0", "<=16"), "参数代号'TM01/1'的显示格式为'十进制'，但上限'&lt;=16'超过起始位'7'到结束位'4'"},
        {"lower beyond", bitLimits("十进制", ">16", "<=15"), "参数代号'TM01/1'的显示格式为'十进制'，但下限'&gt; 16'超过起始位'7'到结束位'4'"},
        {"one bit", bitLimits("十进制", ">=0", "<=1", "3", "3"), std::nullopt},
        {"one bit two", bitLimits("十进制", ">=0", "<=2", "3", "3"), "参数代号'TM01/1'的显示格式为'十进制'，但上限'&lt;=2'超过起始位'3'到结束位'3'"},
        {"sixteen bits", bitLimits("十进制", ">=0", "<=65535", "15", "0", "0-1"), std::nullopt},
        {"sixteen bits plus one", bitLimits("十进制", ">=0", "<=65536", "15", "0", "0-1"),
         "参数代号'TM01/1'的显示格式为'十进制'，但上限'&lt;=65536'超过起始位'15'到结束位'0'"},
        {"formula does not waive the field", with(bitLimits("十进制", ">=0", "<=16"), [](Texts &t) { t.formula = "x*2"; }),
         "参数代号'TM01/1'的显示格式为'十进制'，但上限'&lt;=16'超过起始位'7'到结束位'4'"},
        {"order", bitLimits("十进制", ">=9", "<=8"), "参数代号'TM01/1'的显示格式为'十进制'，但上限'&lt;=8'小于下限'&gt;=9'"},
        {"character", bitLimits("十进制", ">=0", "<=0FH"), "参数代号'TM01/1'的显示格式为'十进制'，但上限'&lt;=0FH'字符'F'取值超过'0~9'"},
        {"float inside", bitLimits("浮点", ">=0.5", "<=15.0"), std::nullopt},
        {"float above", bitLimits("浮点", ">=0.5", "<=15.01"), "参数代号'TM01/1'的显示格式为'浮点'，但上限'&lt;=15.01'超过起始位'7'到结束位'4'"},
        {"float character", bitLimits("浮点", ">=0.5", "<=1E1"), "参数代号'TM01/1'的显示格式为'浮点'，但上限'&lt;=1E1'字符'E'取值超过'0~9'和'.'"},
        {"float order", bitLimits("浮点", ">=1.5", "<=1.25"), "参数代号'TM01/1'的显示格式为'浮点'，但上限'&lt;=1.25'小于下限'&gt;=1.5'"},
    });
    // The character rules let both limits through, one being empty after its sign and the other
    // holding just digits and points, so the failure comes from reading the number.
    expectRunEnds(bitrange_proofreader, {
        {"empty number part", bitLimits("十进制", ">", "<=5")},
        {"two points", bitLimits("浮点", ">=0", "<=1.2.3")},
    });
}

// Unlike byte ranges, hexadecimal limits are measured here by value: 00FH is 15 and fits four bits
// despite its three digits, while 10H is 16 and does not.
TEST(BitRange, HexadecimalOtherAndUnknown)
{
    // A display format that matches no kind is refused before its limits are judged by number. It
    // is quoted with "<" and ">" escaped like any other cell text.
    expectLines(bitrange_proofreader, {
        {"four bits", bitLimits("十六进制", ">=0H", "<=FH"), std::nullopt},
        {"leading zeros do not widen a bit field", bitLimits("十六进制", ">=000H", "<=00FH"), std::nullopt},
        {"1F in four bits", bitLimits("十六进制", ">=0H", "<=1FH"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=1FH'超过起始位'7'到结束位'4'"},
        {"other kind", bitLimits("其他", ">=10H", "<=FH"), "参数代号'TM01/1'的显示格式为'其他'，但下限'&gt;=10H'超过起始位'7'到结束位'4'"},
        {"order", bitLimits("十六进制", ">=AH", "<=9H"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=9H'小于下限'&gt;=AH'"},
        {"upper case", bitLimits("十六进制", ">=aH", "<=FH"), "参数代号'TM01/1'的显示格式为'十六进制'，但下限'&gt;=aH'未大写"},
        {"H", bitLimits("十六进制", ">=0H", "<=F"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=F'后未添加'H'"},
        {"digits", bitLimits("十六进制", ">=0H", "<=ＦH"), "参数代号'TM01/1'的显示格式为'十六进制'，但上限'&lt;=ＦH'字符'Ｆ'取值超过'0~F'"},
        {"unknown kind", bitLimits("ASCII", ">=0", "<=1"), "参数代号'TM01/1'的显示格式'ASCII'与值类型'位/范围'不匹配"},
        {"quoted texts are escaped", bitLimits("<A>", ">=0", "<=1"), "参数代号'TM01/1'的显示格式'&lt;A&gt;'与值类型'位/范围'不匹配"},
    });
    // The closing H is present and no digit is wrong, but nothing is left to read as a number.
    expectRunEnds(bitrange_proofreader, {{"no digits", bitLimits("十六进制", ">=H", "<=FH")}});
}

// ---------------------------------------------------------------------------
// Robustness: any texts at all either give at most one line or end the run.

namespace {

// Mixes limits, positions, codes and display formats in one pool, so a draw often puts a text that
// is valid in one field into another. The lone 0xD800 is half a surrogate pair and thus not valid
// UTF-16.
QStringList trickyTexts()
{
    QStringList t = {"", "nan", "/", "-", "--5", "0", "-0", "7", "8", "15", "255", "256", "65536", "1e400", "1E5",
                     "0x", "0x1F", "H", "b", "FFH", "ffH", "0101b", "１２", "ＦＦＨ", ">", "<", ">=", "<=", "> 5",
                     ">=-", "<=-", ">=5-3", ">=1.2.3", ">=H", "<=FFH", ">=0b", "<=11b", ">=.", "<=.5", ">5.",
                     "\r", " ", "\t", "<5", ">=<", "{code}", "%1", "&lt;", "ß", QString::fromUtf8("𝟘"),
                     QString(QChar(0xD800)), "0-0", "2-3", "7", "1-99999999999", "0-99999999999999999999",
                     "5-", "-5", "15-12", "A-3", "7a", "Multivalued=X", "二进制", "十进制", "浮点", "十六进制",
                     "其他", "十", "ASCII", "x*0.1"};
    // Numbers beyond the machine types: 1000 digits overflow any built-in integer, 400 nines
    // before the point overflow a double, and 400 zeros after the point make a double underflow to
    // 0.
    t << ">=" + QString(1000, '9') << "<=" + QString(1000, '9') << ">=0." + QString(400, '0') + "1"
      << "<=" + QString(400, '9') + ".5" << QString(300, 'F') + "H" << QString(300, '1') + "b";
    return t;
}

} // namespace

TEST(RangeProofRobustness, RandomTextsReturnOrEndTheRun)
{
    const QStringList pool = trickyTexts();
    // The fixed seed makes a failure come back on the next run. Another standard library may draw
    // other texts from the same seed, since the distributions are not specified exactly.
    std::mt19937 random(20251215);
    // The distribution includes both ends, hence the size minus one.
    std::uniform_int_distribution<int> pick(0, pool.size() - 1);
    // About half of the texts stay valid. If all were replaced, nearly every record would stop at
    // one of the first rules and the later ones would hardly be reached.
    std::bernoulli_distribution keep(0.5);
    const ParameterTexts byteBase = Texts{}.params();
    const ParameterTexts bitBase = bitField().params();
    for (int round = 0; round < 4000; ++round) {
        for (const ParameterTexts *base : {&byteBase, &bitBase}) {
            // A fresh copy for each round, so changes do not pile up and the base keeps passing.
            ParameterTexts p = *base;
            for (QString &text : p.text)
                if (!keep(random))
                    text = pool[pick(random)];
            // Pool texts can be over 1000 characters long, so the trace shows just the start of
            // the lower limit.
            SCOPED_TRACE(p.text[size_t(ParamField::Lower)].left(40).toStdString());
            // Both proofreaders get both kinds of record, so each also meets the value type and
            // bit cells meant for the other.
            expectReturnsOrEndsRun(byterange_proofreader, p);
            expectReturnsOrEndsRun(bitrange_proofreader, p);
        }
    }
}

TEST(RangeProofRobustness, LongTextInEveryField)
{
    // Five texts of about 100000 characters: digits, hexadecimal, a lower limit, a binary upper
    // limit and Chinese characters that belong to no set. Work that grows steeply with the length
    // would show here as a very slow test.
    const QStringList longTexts = {QString(100000, '9'), QString(100000, 'F') + "H", ">=" + QString(100000, '1'),
                                   "<=" + QString(100000, '0') + "b", QString(100000, QChar(0x4E00))};
    for (const QString &text : longTexts) {
        for (int field = 0; field < 12; ++field) {
            // The elements of the braced list are constant, so the loop takes each record by value
            // to be able to change it.
            for (ParameterTexts p : {Texts{}.params(), bitField().params()}) {
                p.text[field] = text;
                expectReturnsOrEndsRun(byterange_proofreader, p);
                expectReturnsOrEndsRun(bitrange_proofreader, p);
            }
        }
    }
}
