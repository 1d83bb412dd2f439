// The formula evaluator: each table row is one program with its outcome.
// For a program that runs, the expected text of y (nullptr: y stays
// unassigned); for one that fails, a part of the failure description.
#include "formula/formula_eval.h"

#include <gtest/gtest.h>

#include <span>

using tabrix::formula::evaluate;

namespace {

struct Case {
    // One or more lines separated by \n. The evaluator supplies x, which is 1 unless the program
    // assigns it; that is why "y=7*x" expects 7.
    const char *program;
    bool ok;
    const char *expected;  // y's text when ok; a part of the description otherwise
};

// Runs each program on its own, so names assigned in one row cannot reach the next. Results are
// compared as written text, which also checks the kind of number: "2" is an integer, "2.0" a real
// and "True" a comparison result.
void expectCases(std::span<const Case> cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        const auto result = evaluate(QString::fromUtf8(c.program));
        // A wrong outcome ends the whole table, because the checks below read either the values or
        // the description depending on it. The description is printed to show why a program
        // failed.
        ASSERT_EQ(result.ok, c.ok) << result.description.toStdString();
        if (c.ok) {
            // x is among the values even when the program is empty.
            EXPECT_EQ(result.values.count(QStringLiteral("x")), 1u);
            const auto y = result.values.find(QStringLiteral("y"));
            if (c.expected == nullptr)
                EXPECT_EQ(y, result.values.end());
            else if (y == result.values.end())
                ADD_FAILURE() << "y is not assigned";
            else
                EXPECT_EQ(y->second.toStdString(), c.expected);
        } else {
            // A substring match, so a row can quote just the part that matters, such as the number
            // or the position.
            EXPECT_TRUE(result.description.contains(QString::fromUtf8(c.expected)))
                << result.description.toStdString();
        }
    }
}

} // namespace

TEST(FormulaEval, Literals)
{
    // Leading zeros are refused in an integer such as 007, but allowed in 000 and in reals such as
    // 007.5. Hex needs a lower-case 0x, with digits in either case. A literal too large for a
    // double becomes inf without failing, unlike an arithmetic result that overflows. In "1e+" the
    // quoted number stops at "1e", before the sign.
    const Case cases[] = {
        {"y=7*x", true, "7"},
        {"y=0.07*x", true, "0.07"},
        {"y=0", true, "0"},
        {"y=000", true, "0"},
        {"y=.5", true, "0.5"},
        {"y=5.", true, "5.0"},
        {"y=007.5", true, "7.5"},
        {"y=1e-3", true, "0.001"},
        {"y=2.5e2", true, "250.0"},
        {"y=0x0f", true, "15"},
        {"y=0xFf", true, "255"},
        {"y=1e400", true, "inf"},
        {"y=1e-400", true, "0.0"},
        // reals are written as Python writes them
        {"y=1e16", true, "1e+16"},
        {"y=1e15", true, "1000000000000000.0"},
        {"y=0.0001", true, "0.0001"},
        {"y=0.00001", true, "1e-05"},
        {"y=-1.5e300", true, "-1.5e+300"},
        {"y=2.0**60", true, "1.152921504606847e+18"},
        {"y=007*x", false, "语法错误：第1行'y=007*x'中的数字'007'写法不正确"},
        {"y=1e", false, "数字'1e'"},
        {"y=1e+", false, "数字'1e'"},
        {"y=0b1", false, "数字'0b1'"},
        {"y=1j", false, "数字'1j'"},
        {"y=0x", false, "数字'0x'"},
        {"y=0X1", false, "数字'0X1'"},
        {"y=1_0", false, "数字'1_0'"},
        {"y=1.2.3", false, "数字'1.2.3'"},
    };
    expectCases(cases);
}

TEST(FormulaEval, PrecedenceAndAssociativity)
{
    // Rows are chosen so that a wrong grouping changes the text. Power binds tighter than a minus
    // on its left but accepts one on its right, and groups from the right: 2**3**2 is 2**9 = 512,
    // and 2**-2**2 is 2**-4 = 0.0625. Shifts come after addition, so 1<<2+1 is 1<<3 = 8. In
    // 1|2^3&4 the steps are 3&4 = 0, 2^0 = 2, 1|2 = 3. Comparison comes last: 1|1<2 is (1|1)<2,
    // hence True.
    const Case cases[] = {
        {"y=-2**2", true, "-4"},
        {"y=-x**2", true, "-1"},
        {"y=2**-1", true, "0.5"},
        {"y=2**3**2", true, "512"},
        {"y=(2**3)**2", true, "64"},
        {"y=2**-2**2", true, "0.0625"},
        {"y=2*3**2", true, "18"},
        {"y=1+2*3", true, "7"},
        {"y=7-2-1", true, "4"},
        {"y=6//4*2", true, "2"},
        {"y=2*3%4", true, "2"},
        {"y=1<<2+1", true, "8"},
        {"y=1|2^3&4", true, "3"},
        {"y=1|1<2", true, "True"},
        {"y=--x", true, "1"},
        {"y=1+-1", true, "0"},
        {"y=~x", true, "-2"},
        {"y = ( x + 1 ) * 2", true, "4"},
        {"y=((x)&(0x0f))", true, "1"},
        {"y=x/2&1", false, "按位运算'&'不能用于实数"},
    };
    expectCases(cases);
}

// '/' gives a real even for 4/2, while '//' rounds down and '%' takes the sign of the divisor:
// -7//2 is -4 and -7%2 is 1. An integer power stays an exact integer until the exponent is
// negative.
TEST(FormulaEval, IntegerAndRealArithmetic)
{
    // Integer division works on the exact operands, so 10**400/10**399 succeeds although neither
    // fits a double; 2**1100+0.5 fails because there the integer itself must be converted. Ties
    // round to even: 2**53+1 goes down to ...992 and 2**53+3 up to ...996. The same holds among
    // the smallest doubles, where 3/2**1075 is 1.5 units of 2**-1074 and becomes 2 units, written
    // 1e-323. Overflow from finite operands fails, but inf-inf yields nan.
    const Case cases[] = {
        {"y=7//2", true, "3"},
        {"y=7/2", true, "3.5"},
        {"y=4/2", true, "2.0"},
        {"y=1/3", true, "0.3333333333333333"},
        {"y=2**100", true, "1267650600228229401496703205376"},
        {"y=-7//2", true, "-4"},
        {"y=-7%2", true, "1"},
        {"y=7%-2", true, "-1"},
        {"y=-7.5//2", true, "-4.0"},
        {"y=-7.5%2", true, "0.5"},
        {"y=x+0.5", true, "1.5"},
        {"y=(1<2)+1", true, "2"},
        {"y=x**-1", true, "1.0"},
        {"y=0**0", true, "1"},
        {"y=(-2)**2.0", true, "4.0"},
        {"y=2**0.5", true, "1.4142135623730951"},
        {"y=10**-400", true, "0.0"},
        // int / int is correctly rounded, also beyond 2**53 and the range of doubles
        {"y=(2**53+1)/1", true, "9007199254740992.0"},
        {"y=(2**53+3)/1", true, "9007199254740996.0"},
        {"y=10**20/3", true, "3.333333333333333e+19"},
        {"y=10**400/10**399", true, "10.0"},
        {"y=0/10**30", true, "0.0"},
        {"y=0/-10**30", true, "-0.0"},
        {"y=1/2**1074", true, "5e-324"},
        {"y=3/2**1075", true, "1e-323"},
        {"y=1/(x-1)", false, "除数为零"},
        {"y=1//0", false, "除数为零"},
        {"y=1%0", false, "除数为零"},
        {"y=1.0/0.0", false, "除数为零"},
        {"y=1.0%0.0", false, "除数为零"},
        {"y=0**-1", false, "0不能取负数次幂"},
        {"y=0.0**-2", false, "0不能取负数次幂"},
        {"y=(-8)**(1/3)", false, "负数不能取非整数次幂"},
        {"y=10.0**400", false, "实数结果过大，无法表示"},
        {"y=1e308*10", false, "实数结果过大，无法表示"},
        {"y=2**1100/1", false, "实数结果过大，无法表示"},
        {"y=2**1100+0.5", false, "整数过大，无法转换为实数"},
        {"y=inf-inf", true, "nan"},
    };
    expectCases(cases);
}

TEST(FormulaEval, ComparisonChains)
{
    // A chain tests each neighbouring pair in turn. In 2<1<1/0 the first link is false, so the
    // division is not evaluated; in 1<2<1/0 it is, and fails. Integers are compared with reals
    // without conversion, so 10**400>inf gives False instead of a conversion failure.
    const Case cases[] = {
        {"y=0<x<2", true, "True"},
        {"y=2<1<1/0", true, "False"},  // stops at the first false link
        {"y=1<2<1/0", false, "除数为零"},
        {"y=1<=1>=1!=2", true, "True"},
        {"y=x==1.0", true, "True"},
        {"y=2**53+1>2.0**53", true, "True"},  // exact, not through doubles
        {"y=10**400>inf", true, "False"},
        {"y=nan==nan", true, "False"},
        {"y=nan!=nan", true, "True"},
        {"y=x<nan", true, "False"},
    };
    expectCases(cases);
}

TEST(FormulaEval, BitwiseOperators)
{
    // Negative integers act as two's complement with endless sign bits: -1>>100 stays -1 and
    // -6&0xff is 256 - 6 = 250. A right shift accepts a count beyond any machine word. Two
    // comparison results combine to another one, but mixing one with an integer gives an integer:
    // (1<2)|2 is 3.
    const Case cases[] = {
        {"y=x<<10", true, "1024"},
        {"y=5>>1", true, "2"},
        {"y=-1>>100", true, "-1"},
        {"y=x>>10**30", true, "0"},
        {"y=6^3", true, "5"},
        {"y=-6&0xff", true, "250"},
        {"y=(1<2)&(2<3)", true, "True"},
        {"y=(1<2)|2", true, "3"},
        {"y=x<<-1", false, "移位位数不能为负数"},
        {"y=1.5&1", false, "按位运算'&'不能用于实数"},
        {"y=1<<1.0", false, "按位运算'<<'不能用于实数"},
        {"y=~1.0", false, "按位运算'~'不能用于实数"},
    };
    expectCases(cases);
}

// Logarithms take integers far beyond the range of doubles: log(10**1000) is 1000 times ln 10.
// Functions are values too, so f=sqrt makes f callable, but they are left out of the returned
// values.
TEST(FormulaEval, Functions)
{
    // round sends ties to the even neighbour: 2.5 gives 2, and 1250 to hundreds gives 1200 while
    // 1350 gives 1400. 2.675 gives 2.67 because the stored double lies slightly below the tie.
    // With one argument a real rounds to an integer; with two it stays a real. min and max return
    // the chosen argument in its own kind, and the earlier of equal ones, so max(1,2.0,2) is 2.0.
    // remainder uses the nearest multiple, 7 - 8 = -1, where fmod keeps the sign of its first
    // argument.
    const Case cases[] = {
        {"y=cos((x)*(pi/180))", true, "0.9998476951563913"},
        {"y=log2(x)", true, "0.0"},
        {"y=log(8,2)", true, "3.0"},
        {"y=log(10**1000)", true, "2302.585092994045"},
        {"y=log10(10**400)", true, "400.0"},
        {"y=log2(2**5000)", true, "5000.0"},
        {"y=sqrt(4)", true, "2.0"},
        {"y=gamma(5)", true, "24.0"},
        {"y=atan2(0,-1)", true, "3.141592653589793"},
        {"y=radians(180)", true, "3.141592653589793"},
        {"y=degrees(pi)", true, "180.0"},
        {"y=copysign(1,-0.0)", true, "-1.0"},
        {"y=fmod(7,3)", true, "1.0"},
        {"y=remainder(7,4)", true, "-1.0"},
        {"y=ldexp(x,10)", true, "1024.0"},
        {"y=pow(2,10)", true, "1024.0"},
        {"y=hypot(3,4)", true, "5.0"},
        {"y=hypot(-3)", true, "3.0"},
        {"y=hypot(1,2,2)", true, "3.0"},
        {"y=factorial(5)", true, "120"},
        {"y=isqrt(17)", true, "4"},
        {"y=gcd(12,18)", true, "6"},
        {"y=comb(5,2)", true, "10"},
        {"y=comb(2,5)", true, "0"},
        {"y=comb(10**100,2)%1000", true, "0"},
        {"y=perm(5,2)", true, "20"},
        {"y=perm(4)", true, "24"},
        {"y=ceil(2.1)", true, "3"},
        {"y=floor(-2.1)", true, "-3"},
        {"y=trunc(-2.7)", true, "-2"},
        {"y=ceil(1e20)", true, "100000000000000000000"},
        {"y=floor(x)", true, "1"},
        {"y=round(2.5)", true, "2"},
        {"y=round(-2.5)", true, "-2"},
        {"y=round(3.5)", true, "4"},
        {"y=round(2.675,2)", true, "2.67"},
        {"y=round(123.456,-1)", true, "120.0"},
        {"y=round(-0.4,0)", true, "-0.0"},
        {"y=round(1250,-2)", true, "1200"},
        {"y=round(1350,-2)", true, "1400"},
        {"y=abs(-3)", true, "3"},
        {"y=abs(-2.5)", true, "2.5"},
        {"y=min(3,1.5,2)", true, "1.5"},
        {"y=max(1,2.0,2)", true, "2.0"},
        {"f=sqrt\ny=f(4)", true, "2.0"},
        {"y=sin", true, nullptr},  // functions are not written among the values
        {"y=foo(1)", false, "未知的名称'foo'"},
        {"y=x(1)", false, "'x'不是函数"},
        {"y=sin+1", false, "函数'sin'不能当作数值使用"},
        {"y=sin()", false, "函数'sin'需要1个参数，实际给了0个"},
        {"y=gcd(12)", false, "函数'gcd'需要2个参数，实际给了1个"},
        {"y=log(x,2,3)", false, "函数'log'需要1到2个参数，实际给了3个"},
        {"y=max(1)", false, "函数'max'至少需要2个参数，实际给了1个"},
        {"y=hypot()", false, "函数'hypot'至少需要1个参数，实际给了0个"},
    };
    expectCases(cases);
}

TEST(FormulaEval, IntegerArgumentsAndDomains)
{
    // Integer parameters refuse reals even when whole, such as 2.0. Domain failures list the
    // arguments as written, so log(x-1) reports 0 and log(0.0) reports 0.0. Results too large for
    // a real have their own description, separate from the domain one. log(x,1) fails as a
    // division by zero, since the logarithm of the base is 0. sqrt(10**400) must convert its
    // argument first, unlike the logarithms.
    const Case cases[] = {
        {"y=factorial(2.5)", false, "函数'factorial'需要整数参数"},
        {"y=factorial(2.0)", false, "函数'factorial'需要整数参数"},
        {"y=gcd(1.0,2)", false, "函数'gcd'需要整数参数"},
        {"y=isqrt(4.0)", false, "函数'isqrt'需要整数参数"},
        {"y=comb(5.0,2)", false, "函数'comb'需要整数参数"},
        {"y=perm(5,2.0)", false, "函数'perm'需要整数参数"},
        {"y=ldexp(1,2.0)", false, "函数'ldexp'需要整数参数"},
        {"y=round(2.5,1.0)", false, "函数'round'需要整数参数"},
        {"y=log(x-1)", false, "函数'log'的参数超出定义域: 0"},
        {"y=log(-1)", false, "函数'log'的参数超出定义域: -1"},
        {"y=log(0.0)", false, "函数'log'的参数超出定义域: 0.0"},
        {"y=log(x,1)", false, "除数为零"},
        {"y=log2(-x)", false, "函数'log2'的参数超出定义域"},
        {"y=sqrt(-1)", false, "函数'sqrt'的参数超出定义域: -1"},
        {"y=acos(2)", false, "函数'acos'的参数超出定义域"},
        {"y=asin(2)", false, "函数'asin'的参数超出定义域"},
        {"y=atanh(1)", false, "函数'atanh'的参数超出定义域"},
        {"y=acosh(0.5)", false, "函数'acosh'的参数超出定义域"},
        {"y=cos(inf)", false, "函数'cos'的参数超出定义域: inf"},
        {"y=gamma(0)", false, "函数'gamma'的参数超出定义域"},
        {"y=gamma(-1)", false, "函数'gamma'的参数超出定义域"},
        {"y=lgamma(0)", false, "函数'lgamma'的参数超出定义域"},
        {"y=factorial(-1)", false, "函数'factorial'的参数超出定义域"},
        {"y=isqrt(-1)", false, "函数'isqrt'的参数超出定义域"},
        {"y=comb(5,-1)", false, "函数'comb'的参数超出定义域"},
        {"y=perm(-5,1)", false, "函数'perm'的参数超出定义域"},
        {"y=fmod(x,0)", false, "函数'fmod'的参数超出定义域: 1, 0"},
        {"y=remainder(x,0)", false, "函数'remainder'的参数超出定义域"},
        {"y=pow(0,-1)", false, "函数'pow'的参数超出定义域"},
        {"y=pow(-8,1/3)", false, "函数'pow'的参数超出定义域"},
        {"y=round(inf)", false, "函数'round'不能把inf转换为整数"},
        {"y=round(nan)", false, "函数'round'不能把nan转换为整数"},
        {"y=floor(-inf)", false, "函数'floor'不能把-inf转换为整数"},
        {"y=exp(1000)", false, "实数结果过大，无法表示"},
        {"y=cosh(1000)", false, "实数结果过大，无法表示"},
        {"y=gamma(200)", false, "实数结果过大，无法表示"},
        {"y=pow(10,400)", false, "实数结果过大，无法表示"},
        {"y=ldexp(1,10**30)", false, "实数结果过大，无法表示"},
        {"y=sqrt(10**400)", false, "整数过大，无法转换为实数"},
    };
    expectCases(cases);
}

// Exact integers are bounded in size before the work is done, so none of
// these runs for long or takes much memory.
TEST(FormulaEval, IntegerSizeBound)
{
    // The limit is in bits and inclusive. 2**1000000 needs 1000001 bits and fails; 2**999999 needs
    // exactly 1000000 and passes, but is written as a placeholder with its size. Bases 0, 1 and -1
    // do not grow, so a huge exponent is accepted for them. The isqrt row checks the leading bits
    // of a large root: the root is about 2**499999.5, and shifting by 499990 leaves 2**9.5, cut to
    // 724.
    const Case cases[] = {
        {"y=9**9**9**9", false, "整数结果超过1000000位的上限"},
        {"y=10**10**10", false, "整数结果超过1000000位的上限"},
        {"y=2**1000000", false, "整数结果超过1000000位的上限"},
        {"y=(2**600000)*(2**600000)", false, "整数结果超过1000000位的上限"},
        {"y=x<<10**9", false, "整数结果超过1000000位的上限"},
        {"y=factorial(10**6)", false, "整数结果超过1000000位的上限"},
        {"y=factorial(10**30)", false, "整数结果超过1000000位的上限"},
        {"y=comb(10**7,5*10**6)", false, "整数结果超过1000000位的上限"},
        {"y=perm(10**7,10**6)", false, "整数结果超过1000000位的上限"},
        {"y=perm(10**300,10**5)", false, "整数结果超过1000000位的上限"},
        {"y=2**999999", true, "<1000000位整数>"},
        {"y=isqrt(2**999999)>>499990", true, "724"},
        {"y=factorial(20000)%7", true, "0"},
        {"y=(-1)**(10**100)", true, "1"},
        {"y=0**(10**100)", true, "0"},
        {"y=1**(10**100)", true, "1"},
        {"y=(x<<999998)//2**999997", true, "2"},
    };
    expectCases(cases);
}

// Repeating large integer operations is bounded too: the integers one run
// produces are counted against a budget.
TEST(FormulaEval, IntegerWorkBudget)
{
    // 3**600000 has about 951000 bits, and adding it 300 times lengthens the sum by fewer than
    // ten, so each single result stays under the size limit. What runs out is the total, roughly
    // 300 results of that size.
    QString program = QStringLiteral("z=3**600000\ny=z");
    for (int i = 0; i < 300; ++i)
        program += QStringLiteral("+z");
    const auto result = evaluate(program);
    EXPECT_FALSE(result.ok);
    // The whole description is compared, so a failure of the per-integer limit would not pass for
    // the budget.
    EXPECT_EQ(result.description, QStringLiteral("整数运算量超过上限"));
}

TEST(FormulaEval, ProgramLines)
{
    // An if line takes exactly one statement, on the very next line and indented by exactly four
    // spaces; a blank line between them is an error, though blank lines elsewhere are skipped.
    // "if" must be followed by a space, so "if(x>0):" is not an if line and its colon is rejected.
    // A bare expression line has no effect on the values. x, pi and function names can be
    // reassigned. A name assigned in a skipped branch stays unknown: with x = 1, "if x>1:" leaves
    // y unassigned for z=y.
    const Case cases[] = {
        {"\nif x>=128:\n    y=x-256\nif x<128:\n    y=x", true, "1"},
        {"if x>5:\n    y=1", true, nullptr},
        {"if x==1:\n    y=2", true, "2"},
        {"if 0<x<2 :\n    y=3", true, "3"},
        {"y=x\n5", true, "1"},
        {"y=1\r\nz=y+1\r\ny=z", true, "2"},
        {"", true, nullptr},
        {"\n\n", true, nullptr},
        {"x=5\ny=x", true, "5"},
        {"pi=3\ny=pi", true, "3"},
        {"sin=2\ny=sin*3", true, "6"},
        {"if x>0:", false, "语法错误：第1行'if x>0:'后面缺少语句行"},
        {"y=1\nif x>0:", false, "语法错误：第2行'if x>0:'后面缺少语句行"},
        {"if x>0:\ny=1", false, "第1行'if x>0:'后面缺少语句行"},
        {"if x>0:\n\n    y=1", false, "第1行'if x>0:'后面缺少语句行"},
        {"if x>0:\nif x>0:\n    y=1", false, "第1行'if x>0:'后面缺少语句行"},
        {"    y=1", false, "第1行'    y=1'是缩进的语句行，但前面不是if行"},
        {"if x>0:\n    y=1\n    y=2", false, "第3行'    y=2'是缩进的语句行，但前面不是if行"},
        {"if x>0:\n     y=1", false, "第2行'     y=1'的缩进不正确"},
        {" y=1", false, "第1行' y=1'的缩进不正确"},
        {"if :\n    y=1", false, "if后面缺少条件"},
        {"if x=1:\n    y=2", false, "第1行'if x=1:'中第5个字符处的'='不符合语法"},
        {"if x>0: y=1", false, "':'只能用在if行的末尾"},
        {"if(x>0):\n    y=1", false, "第1行'if(x>0):'中第8个字符':'只能用在if行的末尾"},
        {"y=z+1", false, "未知的名称'z'"},
        {"y=y+1", false, "未知的名称'y'"},
        {"if x>1:\n    y=1\nz=y", false, "未知的名称'y'"},
        // the whole text is checked for syntax before the first line runs
        {"y=1/0\ny=(x", false, "语法错误：第2行'y=(x'不完整，缺少右括号')'"},
    };
    expectCases(cases);
}

TEST(FormulaEval, SyntaxFailures)
{
    // Positions count characters from 1, and a full-width bracket counts as one. The longest
    // operator is taken first: y===1 reads as y, ==, =, so the error is at character 4. A trailing
    // comma in a call is refused, and a call must follow a bare name, so (sin)(0) fails.
    const Case cases[] = {
        {"y===1", false, "第4个字符处的'='不符合语法"},
        {"y=x=1", false, "第4个字符处的'='不符合语法"},
        {"x+1=2", false, "第4个字符处的赋值号'='左边只能是一个名称"},
        {"y=", false, "赋值号'='后面缺少表达式"},
        {"y=1+", false, "不完整，末尾缺少运算对象"},
        {"y=*2", false, "第3个字符处的'*'不符合语法"},
        {"y=x**", false, "不完整"},
        {"y=(x+1", false, "缺少右括号')'"},
        {"y=x+1)", false, "第6个字符处的')'没有对应的左括号"},
        {"y=1 2", false, "第5个字符处的'2'不符合语法"},
        {"y=sin(1,)", false, "第9个字符处的')'"},
        {"y=x:1", false, "':'只能用在if行的末尾"},
        {"y=（x+1）*2", false, "语法错误：第1行'y=（x+1）*2'中第3个字符'（'不是公式中可用的字符"},
        {"y=x;z=1", false, "字符';'不是公式中可用的字符"},
        {"y=[1]", false, "字符'['不是公式中可用的字符"},
        {"y=x!1", false, "字符'!'不是公式中可用的字符"},
        {"y=x if x else 1", false, "'if'不符合语法"},
        {"if=1", false, "'if'不符合语法"},
        {"y=(sin)(0)", false, "'('不符合语法"},
    };
    expectCases(cases);
}

// Nesting is bounded, so deep text fails with a syntax description instead of
// exhausting the stack; long flat chains need no nesting and still work.
TEST(FormulaEval, NestingBound)
{
    const auto repeated = [](const char *piece, int count) { return QString::fromLatin1(piece).repeated(count); };
    // A separate struct with QString, because these programs are built at run time.
    const struct {
        QString program;
        bool ok;
    } cases[] = {
        {"y=" + repeated("(", 30000) + "x" + repeated(")", 30000), false},
        {"y=" + repeated("sin(", 30000) + "x" + repeated(")", 30000), false},
        {"y=" + repeated("-", 30000) + "x", false},
        {"y=" + repeated("2**", 10000) + "1", false},
        {"y=" + repeated("(", 199) + "x" + repeated(")", 199), true},
        {"y=" + repeated("-", 200) + "x", true},
        {"y=" + repeated("x+", 16000) + "x", true},
        {"y=" + repeated("x<", 16000) + "x", true},
    };
    // Brackets, calls, minus signs and the right side of ** each nest one level deeper per
    // repetition, while x+ and x< chains are handled flat. 199 brackets and 200 minus signs still
    // pass.
    for (const auto &c : cases) {
        // The longest program has about 150000 characters, so the trace shows just its start.
        SCOPED_TRACE(c.program.left(20).toStdString());
        const auto result = evaluate(c.program);
        EXPECT_EQ(result.ok, c.ok) << result.description.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(result.description.contains(QStringLiteral("嵌套超过200层")))
                << result.description.toStdString();
        }
    }
    // Checks that the flat chain is really summed: 16000 times "x+" and a last x, with x = 1, make
    // 16001.
    EXPECT_EQ(evaluate("y=" + repeated("x+", 16000) + "x").values.at(QStringLiteral("y")).toStdString(),
              "16001");
}
