/*
 * Compares the program text made from IDS formulas with exact expected strings, and the warnings
 * and hints with exact lines. A table of pairs drives format_formula, which takes one formula,
 * while full_formula gets lists parted by semicolons and a sink that records its reports. Further
 * tests call delete_last_h, convert_degree_radian, idsFormula and where_error directly, so a fault
 * in one step shows apart from the whole translation.
 */
#include "formula/formula_translate.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix::formula;
using tabrix::test::RecordingSink;

namespace {

// Both texts are UTF-8 bytes that the test decodes with fromUtf8, because some rows use Chinese
// variable names.
struct TranslationCase {
    const char *formula;
    const char *program;
};

// IDS formula -> program text, one case per rewrite and per interplay that
// matters.
const TranslationCase kTranslations[] = {
    // case and plain arithmetic
    {"Y=0.1*X", "y=0.1*x"},
    {"y = 0.1 * x - 40", "y=0.1*x-40"},
    // bitwise pairs get one more pair of parentheses
    {"y=(x)@(0fh)", "y=((x)&(0x0f))"},
    {"y=(x)xor(1)", "y=((x)^(1))"},
    {"y=(x)|(3)", "y=((x)|(3))"},
    {"y=(a)@(b)@(c)", "y=((a)&(b))&(c)"},
    {"y=(a)@(b)|(c)", "y=((a)&(b))|(c)"},
    {"y=(温度)@(0fh)", "y=((温度)&(0x0f))"},
    {"y=(x+1)@(3)", "y=(x+1)&(3)"},
    // hexadecimal words, whole words only
    {"x*10h", "x*0x10"},
    {"y=FFH*x", "y=0xff*x"},
    {"y=ab0fh+x", "y=0xab0f+x"},
    {"y=k0fh+x", "y=k0fh+x"},
    {"y=0fh_1+x", "y=0fh_1+x"},
    {"y=温0fh+x", "y=温0fh+x"},
    {"y=x+0fhh", "y=x+0fhh"},
    {"hex2dec(0fh)", "(0x0f)"},
    // functions and operators
    {"y=ln(x)", "y=log(x)"},
    {"y=x^2", "y=x**2"},
    {"y=x^2xor3", "y=x**2^3"},
    {"y=(2)log(x)", "y=log2(x)"},
    {"y=(10)log(x)", "y=log10(x)"},
    {"y=th(x)", "y=tanh(x)"},
    {"y=tg(x)", "y=tan((x)*(pi/180))"},
    {"y=ctg(x)", "y=1/tan((x)*(pi/180))"},
    // degree wrapping
    {"cos(x)", "cos((x)*(pi/180))"},
    {"sin(2*x)+1", "sin((2*x)*(pi/180))+1"},
    {"acos(x)", "acos((x)*(pi/180))"},
    {"y=cos(cos(x))", "y=cos((cos((x)*(pi/180)))*(pi/180))"},
    {"y=sin(x)+cos(x)+tan(x)", "y=sin((x)*(pi/180))+cos((x)*(pi/180))+tan((x)*(pi/180))"},
    {"y=cos((x+1)*2)", "y=cos(((x+1)*2)*(pi/180))"},
    {"y=tan", "y=tan"},
    {"y=cos(x", "y=cos(x"},
    {"y=cos(x)+tanh(x)", "y=cos((x)*(pi/180))+tanh(x)"},
    // piecewise form
    {"y=x>=128:x-256#x<128:x", "\nif x>=128:\n    y=x-256\nif x<128:\n    y=x"},
    {"y=x=0:1#x=1:2", "\nif x==0:\n    y=1\nif x==1:\n    y=2"},
    {"y=x==1:1#x<=0:0", "\nif x===1:\n    y=1\nif x<=0:\n    y=0"},
    {"val=x>0:1#x<=0:0", "\nif x>0:\n    val=1\nif x<=0:\n    val=0"},
};

} // namespace

TEST(FormatFormula, TranslatesEveryRewrite)
{
    for (const TranslationCase &c : kTranslations) {
        const Translation t = format_formula(QString::fromUtf8(c.formula));
        EXPECT_TRUE(t.ok) << c.formula;
        EXPECT_EQ(t.program, QString::fromUtf8(c.program)) << c.formula;
    }
}

// A piecewise formula needs a plain variable before its first '=' to assign in its branches. In
// "x>0:y=1#x<=0:y=0" that stretch is "x>0:y", and the other two begin with a digit and a
// parenthesis.
TEST(FormatFormula, PiecewiseWithoutHeadFails)
{
    for (const char *formula : {"x>0:y=1#x<=0:y=0", "1y=x>0:1#x<=0:0", "(y)=x>0:1#x<=0:0"}) {
        const Translation t = format_formula(QString::fromUtf8(formula));
        EXPECT_FALSE(t.ok) << formula;
        EXPECT_FALSE(t.failure.isEmpty()) << formula;
    }
}

TEST(FullFormula, JoinsSubFormulasWithLineBreaks)
{
    RecordingSink sink;
    // Lower-casing turns A^2 into a**2, and the closing semicolon adds no empty third line, since
    // each part ends in one line break. An x in the first part is enough to keep the missing-x
    // warning away.
    const Translation t = full_formula(sink, QStringLiteral("a=(x)@(0fh);y=A^2;"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.program, QStringLiteral("a=((x)&(0x0f))\ny=a**2\n"));
    EXPECT_TRUE(sink.lines().isEmpty());
}

TEST(FullFormula, FailsWhenOneSubFormulaFails)
{
    RecordingSink sink;
    EXPECT_FALSE(full_formula(sink, QStringLiteral("z=x;x>0:y=1#x<=0:y=0")).ok);
}

TEST(FullFormula, WarnsAboutMissingXAndAmbiguousLog)
{
    const QString logWarning = QStringLiteral("公式'%1'中出现'log'，请确认是否为'ln', '(2)log'或'(10)log'");
    // Expected lines in the order written: the missing-x warning comes before the one about log.
    // The quoted formula keeps its letter case but is escaped for HTML.
    struct Case {
        QString formula;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("Y=X"), {}},
        {QStringLiteral("y=5"), {QStringLiteral("公式中不含自变量x")}},
        {QStringLiteral("y=(2)log(x)"), {logWarning.arg("y=(2)log(x)")}},
        {QStringLiteral("y=(10)LOG(X)"), {logWarning.arg("y=(10)LOG(X)")}},
        {QStringLiteral("y=(2)log(x)+(10)log(x)"), {}},
        {QStringLiteral("y=ln(x)"), {}},
        {QStringLiteral("y=LOG(3)"), {QStringLiteral("公式中不含自变量x"), logWarning.arg("y=LOG(3)")}},
        {QStringLiteral("y=x<log(x)"), {logWarning.arg("y=x&lt;log(x)")}},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        full_formula(sink, c.formula);
        EXPECT_EQ(sink.lines(), c.lines) << c.formula.toStdString();
    }
}

// Letter case is kept, so FFH gives 0xFF. A word without a final h still gets the prefix, which
// leaves it to the caller to pick hexadecimal words.
TEST(DeleteLastH, GivesZeroXForm)
{
    EXPECT_EQ(delete_last_h(QStringLiteral("0fh")), QStringLiteral("0x0f"));
    EXPECT_EQ(delete_last_h(QStringLiteral("FFH")), QStringLiteral("0xFF"));
    EXPECT_EQ(delete_last_h(QStringLiteral("10")), QStringLiteral("0x10"));
}

// Wrapping the outer argument puts one more parenthesis before the inner sin and moves it from
// index 4 to 5, so positions taken from the original text would miss it.
TEST(ConvertDegreeRadian, RescansTheChangedText)
{
    // The second occurrence lies inside the first one's wrapped argument.
    EXPECT_EQ(convert_degree_radian(QStringLiteral("sin(sin(x)+1)"), QStringLiteral("sin")),
              QStringLiteral("sin((sin((x)*(pi/180))+1)*(pi/180))"));
    // A name counts only when a parenthesis follows it directly: the tan in tanh and the cos in
    // cosx stay untouched.
    EXPECT_EQ(convert_degree_radian(QStringLiteral("tanh(x)+tan(x)"), QStringLiteral("tan")),
              QStringLiteral("tanh(x)+tan((x)*(pi/180))"));
    EXPECT_EQ(convert_degree_radian(QStringLiteral("cosx+1"), QStringLiteral("cos")),
              QStringLiteral("cosx+1"));
}

TEST(IdsFormula, UntranslatableFormulaIsAnError)
{
    RecordingSink sink;
    const FormulaOutcome outcome = idsFormula(sink, QStringLiteral("x>0:y=1#x<=0:y=0"));
    EXPECT_FALSE(outcome.right);
    EXPECT_FALSE(outcome.description.isEmpty());
}

// Positions start at 1. In the last case 𝑦 takes two UTF-16 units, so counting units would put the
// parenthesis at 4 instead of 3. Full-width parentheses are left out of the balance count, hence 0
// against 1 for a full-width opener with a plain closer.
TEST(WhereError, HintsAtFullWidthAndUnbalancedParentheses)
{
    struct Case {
        QString formula;
        QString hints;
    } cases[] = {
        {QStringLiteral("y=(x+1)*2"), {}},
        {QStringLiteral("y=（x+1）*2"),
         QStringLiteral("第3个字符是中文小括号'（'；第7个字符是中文小括号'）'；")},
        {QStringLiteral("y=(x+1*2"), QStringLiteral("公式中左小括号'('有1个，而右小括号')'却有0个")},
        {QStringLiteral("y=（x+1)*2"),
         QStringLiteral("第3个字符是中文小括号'（'；公式中左小括号'('有0个，而右小括号')'却有1个")},
        // positions count code points, not UTF-16 units
        {QStringLiteral("𝑦=（x)"),
         QStringLiteral("第3个字符是中文小括号'（'；公式中左小括号'('有0个，而右小括号')'却有1个")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(where_error(c.formula), c.hints) << c.formula.toStdString();
}
