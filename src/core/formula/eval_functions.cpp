/*
 * Computes the built-in functions of a formula call and holds the table that ties each name to its
 * argument limits and its routine. A call enters through callFunction, which checks the argument
 * count and then follows the entry's function pointer. The routine receives the entry itself, so
 * one routine can serve many names and find its library function in realOfReal or realOfTwoReals.
 * Routines index their arguments directly, so they depend on the count check having run. Integer
 * results that can grow large are estimated before they are computed. The constant table is the
 * one thing shared between calls, and problems leave through fail, not through a return value.
 */
#include "formula/eval_functions.h"

#include "formula/eval_operators.h"
#include "platform.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace tabrix::formula::eval {

namespace {

// ---- arguments and failures ---------------------------------------------------

QString nameOf(const Function &f) { return QLatin1String(f.name); }

// Lists all the arguments in call order, even when one alone is to blame: comb(-1, 2) reports
// both.
[[noreturn]] void failDomain(const Function &f, const Arguments &arguments)
{
    QStringList texts;
    for (const Value &v : arguments)
        texts << valueText(v);
    // One arg call with both texts replaces the markers in a single pass, so a percent sign inside
    // an argument's text cannot be taken for a marker.
    fail(QStringLiteral("函数'%1'的参数超出定义域: %2").arg(nameOf(f), texts.join(QStringLiteral(", "))));
}

[[noreturn]] void failOverflow() { fail(QStringLiteral("实数结果过大，无法表示")); }

// The result is a reference into `v`, not a copy, so the arguments must stay alive while it is
// used.
const mpz_class &integerArgument(const Function &f, const Value &v)
{
    requireNumber(v);
    if (!v.isIntegral())
        fail(QStringLiteral("函数'%1'需要整数参数").arg(nameOf(f)));
    return v.integer;
}

// The math module's rule for a real result: nan out of numbers is a domain
// failure; an infinity out of finite numbers is an overflow where the function
// can grow that large, and a domain failure (a pole, as log(0)) otherwise.
double checkedReal(const Function &f, const Arguments &arguments, double result,
                   bool anyNan, bool allFinite)
{
    // A nan that came in may go out again: sqrt of nan is nan, while sqrt(-1.0) makes a nan out of
    // a number and fails.
    if (std::isnan(result) && !anyNan)
        failDomain(f, arguments);
    // An infinite argument may give an infinite result, as exp(inf) does. From finite arguments,
    // exp(1000.0) is reported as an overflow because its entry sets canOverflow, and atanh(1.0) as
    // a domain failure because its entry does not.
    if (std::isinf(result) && allFinite) {
        if (f.canOverflow)
            failOverflow();
        failDomain(f, arguments);
    }
    return result;
}

// Estimates of result sizes in bits, for failing before large work. They are
// close (within a few dozen bits); the exact size is checked afterwards.
constexpr double kEstimateSlackBits = 64;
constexpr double kLn2 = std::numbers::ln2;

// The slack lets an estimate slightly over the limit pass, so an imprecise estimate does not
// refuse a result that would just fit.
void requireEstimatedBits(double log2Estimate)
{
    if (log2Estimate > static_cast<double>(kMaxIntegerBits) + kEstimateSlackBits)
        failIntegerTooLarge();
}

double log2Of(const mpz_class &n)  // n > 0, of any size
{
    long exponent = 0;
    // GMP returns a mantissa from 0.5 up to but not including 1, and the power of two that goes
    // with it, so no size of n overflows the double. For n = 8 that is 0.5 and 4, giving -1 + 4 =
    // 3.
    const double mantissa = mpz_get_d_2exp(&exponent, n.get_mpz_t());
    return std::log2(mantissa) + static_cast<double>(exponent);
}

// log2(n * (n-1) * ... * (n-k+1)) for 0 < k <= n.
double log2Falling(const mpz_class &n, unsigned long k)
{
    // Up to 52 bits, n and n + 1 are exact as doubles, and the product equals gamma(n+1) /
    // gamma(n-k+1). For n = 5 and k = 2 that is 120 / 6 = 20, about 4.32 bits. Larger n take the
    // simpler bound below, which counts each of the k factors as if it were n itself.
    if (bitLength(n) <= 52) {
        const double nd = n.get_d();
        return (platform::log_gamma(nd + 1) - platform::log_gamma(nd - static_cast<double>(k) + 1)) / kLn2;
    }
    return static_cast<double>(k) * log2Of(n);  // n is far larger than k here
}

double log2Factorial(unsigned long k) { return platform::log_gamma(static_cast<double>(k) + 1) / kLn2; }

// Factorials beyond this argument are far over the size bound.
constexpr unsigned long kMaxFactorialArgument = 10000000;

mpz_class factorialOf(unsigned long n)
{
    mpz_class result;
    mpz_fac_ui(result.get_mpz_t(), n);
    return result;
}

// n * (n-1) * ... * (n-count+1) for the terms from n - first on, by binary
// splitting so that large products multiply numbers of similar size.
mpz_class fallingProduct(const mpz_class &n, unsigned long first, unsigned long count)
{
    constexpr unsigned long kDirectTerms = 16;
    if (count <= kDirectTerms) {
        mpz_class product = 1;
        // With n = 10, first = 0 and count = 3 this multiplies 10, 9 and 8 to 720.
        for (unsigned long i = first; i < first + count; ++i)
            product *= n - i;
        return product;
    }
    // The two halves cover neighbouring runs of terms without gap or overlap. An odd count leaves
    // the extra term to the second half: 33 terms split into 16 and 17.
    const unsigned long half = count / 2;
    return fallingProduct(n, first, half) * fallingProduct(n, first + half, count - half);
}

mpz_class binomialOf(const mpz_class &n, unsigned long k)
{
    mpz_class result;
    if (n.fits_ulong_p()) {
        mpz_bin_uiui(result.get_mpz_t(), n.get_ui(), k);  // far faster than the general routine
        return result;
    }
    // mpz_divexact is correct only for a division without remainder. That holds here, since k
    // consecutive integers multiply to a multiple of k!. The temporaries behind the raw pointers
    // live until the end of this statement.
    mpz_divexact(result.get_mpz_t(), fallingProduct(n, 0, k).get_mpz_t(), factorialOf(k).get_mpz_t());
    return result;
}

// Nearest integer to num/den (den > 0), ties to the even one.
mpz_class roundHalfEven(const mpz_class &num, const mpz_class &den)
{
    mpz_class q, r;
    // Floor division keeps the remainder in 0 to den - 1 for negative numerators too, so one rule
    // serves both signs. For -5/2 it gives q = -3 and r = 1; twice r equals den, q is odd, and the
    // result becomes -2.
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    const int twiceRemainderVsDen = cmp(mpz_class(2 * r), den);
    if (twiceRemainderVsDen > 0 || (twiceRemainderVsDen == 0 && mpz_odd_p(q.get_mpz_t())))
        ++q;
    return q;
}

mpz_class powerOfTen(unsigned long k)
{
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, k);
    return result;
}

// Nearest integral double, ties to the even one, whatever the rounding mode.
double roundHalfEvenReal(double v)
{
    const double below = std::floor(v);
    const double fraction = v - below;  // exact
    // fmod keeps the sign of its first operand, so an odd negative `below` gives -1 and the test
    // has to be against zero. 2.5 stays at 2, 3.5 goes to 4, and -2.5 goes from -3 up to -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

// ---- plain real functions -------------------------------------------------------

Value realOfRealCall(const Function &f, const Arguments &arguments)
{
    const double x = toReal(arguments[0]);
    // The flags describe the argument, not the result, so that checkedReal can tell a passed-on
    // nan or infinity from one the routine produced.
    return Value::fromReal(checkedReal(f, arguments, f.realOfReal(x), std::isnan(x), std::isfinite(x)));
}

Value realOfTwoRealsCall(const Function &f, const Arguments &arguments)
{
    const double a = toReal(arguments[0]);
    const double b = toReal(arguments[1]);
    // A zero divisor is caught here: fmod(1.0, 0.0) gives nan from two numbers and so becomes a
    // domain failure.
    return Value::fromReal(checkedReal(f, arguments, f.realOfTwoReals(a, b),
                                       std::isnan(a) || std::isnan(b),
                                       std::isfinite(a) && std::isfinite(b)));
}

// gamma and lgamma: the poles at zero and the negative integers are outside the domain.
Value gammaCall(const Function &f, const Arguments &arguments)
{
    const double x = toReal(arguments[0]);
    // This has to come before the library call. Both entries set canOverflow, so an infinity at a
    // pole would otherwise be reported as an overflow.
    if (isIntegralReal(x) && x <= 0)  // the poles
        failDomain(f, arguments);
    return Value::fromReal(checkedReal(f, arguments, f.realOfReal(x), std::isnan(x), std::isfinite(x)));
}

// math.pow: unlike "**" a zero base with a negative exponent is a domain failure.
Value powCall(const Function &f, const Arguments &arguments)
{
    const double a = toReal(arguments[0]);
    const double b = toReal(arguments[1]);
    const double result = std::pow(a, b);
    // With an infinite or nan operand the library's answer stands as it is, for example 0 for an
    // infinite base with exponent -1.
    if (!std::isfinite(a) || !std::isfinite(b))
        return Value::fromReal(result);
    // Tested before requireFiniteResult, because the infinity from a zero base is a pole and not a
    // result that grew too large. The nan case is a negative base with a fractional exponent, such
    // as pow(-8.0, 0.5).
    if (std::isnan(result) || (std::isinf(result) && a == 0.0))
        failDomain(f, arguments);
    requireFiniteResult(result, true);
    return Value::fromReal(result);
}

Value ldexpCall(const Function &f, const Arguments &arguments)
{
    const double x = toReal(arguments[0]);
    const mpz_class &exponent = integerArgument(f, arguments[1]);
    // The exponent has already been checked by now, so one that is not an integer fails even when
    // x is zero.
    if (x == 0.0 || !std::isfinite(x))
        return Value::fromReal(x);
    // Beyond these the result is zero or too large anyway.
    constexpr long kExponentClamp = 100000;
    // Clamping comes before get_si and the cast to int, so neither can cut off bits of a huge
    // exponent. Doubles reach from 2**-1074 to below 2**1024, so a shift of about 2100 already
    // carries any nonzero value out of range.
    const long e = exponent > kExponentClamp ? kExponentClamp
                 : exponent < -kExponentClamp ? -kExponentClamp
                                              : exponent.get_si();
    const double result = std::ldexp(x, static_cast<int>(e));
    requireFiniteResult(result, true);
    return Value::fromReal(result);
}

Value hypotCall(const Function &, const Arguments &arguments)
{
    std::vector<double> values;
    for (const Value &v : arguments)
        values.push_back(std::fabs(toReal(v)));
    // Infinity is looked for before nan, so hypot(inf, nan) is infinite. Both must be gone before
    // max_element below, whose comparisons have no consistent order once a nan takes part.
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isinf(v); }))
        return Value::fromReal(INFINITY);
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); }))
        return Value::fromReal(NAN);
    double result = 0.0;
    if (values.size() == 2) {
        result = std::hypot(values[0], values[1]);
    } else {
        const double largest = *std::max_element(values.begin(), values.end());
        // Returning here when all values are zero avoids the division 0/0 in the scaling below.
        if (largest == 0.0 || values.size() == 1)
            return Value::fromReal(largest);
        double sum = 0.0;  // scaled by the largest so no square overflows
        // For 3e200, 4e200 and 0 the scaled values are 0.75, 1 and 0. Their squares add up to
        // 1.5625, the root is 1.25, and scaling back gives 5e200, although 4e200 squared would not
        // fit a double.
        for (double v : values)
            sum += (v / largest) * (v / largest);
        result = std::sqrt(sum) * largest;
    }
    requireFiniteResult(result, true);
    return Value::fromReal(result);
}

// ---- logarithms (of integers of any size) ---------------------------------------

double logarithm(const Function &f, const Arguments &arguments, const Value &v, double (*base)(double))
{
    requireNumber(v);
    if (v.isIntegral()) {
        // Integers do not pass through checkedReal, so zero and negative ones have to be refused
        // here.
        if (sgn(v.integer) <= 0)
            failDomain(f, arguments);
        // An integer of at most 1000 bits lies well within the range of doubles, which ends at
        // 2**1024.
        if (bitLength(v.integer) <= 1000)
            return base(integerToReal(v.integer));
        long exponent = 0;  // v = mantissa * 2**exponent, beyond the range of doubles
        const double mantissa = mpz_get_d_2exp(&exponent, v.integer.get_mpz_t());
        // log(m * 2**e) is log(m) + e * log(2), and base(2.0) supplies log(2) in whichever base
        // the function uses. For log2 of 2**2000 the parts are 0.5 and 2001, giving -1 + 2001 =
        // 2000.
        return base(mantissa) + static_cast<double>(exponent) * base(2.0);
    }
    const double x = v.real;
    // log10(0.0) gives minus infinity from a finite argument. The logarithm entries leave
    // canOverflow unset, so that is a domain failure.
    return checkedReal(f, arguments, base(x), std::isnan(x), std::isfinite(x));
}

Value logOfBaseCall(const Function &f, const Arguments &arguments)
{
    return Value::fromReal(logarithm(f, arguments, arguments[0], f.realOfReal));
}

Value logCall(const Function &f, const Arguments &arguments)
{
    const double value = logarithm(f, arguments, arguments[0], f.realOfReal);
    if (arguments.size() == 1)
        return Value::fromReal(value);
    const double base = logarithm(f, arguments, arguments[1], f.realOfReal);
    // Base 1 has the logarithm 0 and would divide by zero. Other bases use the quotient, as in
    // log(8, 2) = ln 8 / ln 2.
    if (base == 0.0)
        fail(QStringLiteral("除数为零"));
    return Value::fromReal(value / base);
}

// ---- integer results --------------------------------------------------------------

// ceil, floor, trunc: integers stay; reals are rounded by realOfReal.
Value roundToIntegerCall(const Function &f, const Arguments &arguments)
{
    const Value &v = arguments[0];
    requireNumber(v);
    if (v.isIntegral())
        return Value::fromInteger(v.integer);
    // Neither nan nor an infinity has an integer value, and GMP cannot convert them, so they must
    // fail before the conversion below.
    if (!std::isfinite(v.real))
        fail(QStringLiteral("函数'%1'不能把%2转换为整数").arg(nameOf(f), realText(v.real)));
    // realOfReal must round first, because the conversion to mpz_class simply drops a fraction:
    // floor(-1.5) has to reach it as -2.0.
    return Value::fromInteger(mpz_class(f.realOfReal(v.real)));  // exact for integral doubles
}

// Also serves perm when it is called with one argument, so a failure carries the name of the
// function that was called.
Value factorialOfArgument(const Function &f, const Arguments &arguments)
{
    const mpz_class &n = integerArgument(f, arguments[0]);
    if (sgn(n) < 0)
        failDomain(f, arguments);
    // fits_ulong_p guards get_ui, which would silently give just the low bits of a larger number.
    if (!n.fits_ulong_p() || n.get_ui() > kMaxFactorialArgument)
        failIntegerTooLarge();
    requireEstimatedBits(log2Factorial(n.get_ui()));
    return integerResult(factorialOf(n.get_ui()));
}

Value isqrtCall(const Function &f, const Arguments &arguments)
{
    const mpz_class &n = integerArgument(f, arguments[0]);
    if (sgn(n) < 0)
        failDomain(f, arguments);
    mpz_class result;
    // mpz_sqrt rounds down, so isqrt(17) is 4. The root is never longer than its argument, which
    // is why no size check follows.
    mpz_sqrt(result.get_mpz_t(), n.get_mpz_t());
    return Value::fromInteger(std::move(result));
}

Value gcdCall(const Function &f, const Arguments &arguments)
{
    const mpz_class &a = integerArgument(f, arguments[0]);
    const mpz_class &b = integerArgument(f, arguments[1]);
    mpz_class result;
    // GMP's result is never negative: gcd(-12, 18) is 6, and gcd(0, 0) is 0.
    mpz_gcd(result.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return Value::fromInteger(std::move(result));
}

Value combCall(const Function &f, const Arguments &arguments)
{
    const mpz_class &n = integerArgument(f, arguments[0]);
    const mpz_class &k = integerArgument(f, arguments[1]);
    if (sgn(n) < 0 || sgn(k) < 0)
        failDomain(f, arguments);
    if (k > n)
        return Value::fromInteger(0);
    // Uses comb(n, k) = comb(n, n-k) to keep the work small: comb(100, 98) is computed as
    // comb(100, 2) = 4950. k <= n is known by now, so the difference is not negative. The result
    // is copied because std::min returns a reference that may point to the temporary.
    const mpz_class smaller = std::min(k, mpz_class(n - k));
    if (sgn(smaller) == 0)
        return Value::fromInteger(1);
    // comb(n, k) >= 2**k for k <= n/2
    if (!smaller.fits_ulong_p() || smaller > static_cast<unsigned long>(kMaxIntegerBits))
        failIntegerTooLarge();
    const unsigned long kk = smaller.get_ui();
    // The logarithm of n * ... * (n-k+1) less that of k! is the size of the quotient. The returns
    // above guarantee the 0 < k <= n that log2Falling needs.
    requireEstimatedBits(log2Falling(n, kk) - log2Factorial(kk));
    return integerResult(binomialOf(n, kk));
}

Value permCall(const Function &f, const Arguments &arguments)
{
    if (arguments.size() == 1)
        return factorialOfArgument(f, arguments);
    const mpz_class &n = integerArgument(f, arguments[0]);
    const mpz_class &k = integerArgument(f, arguments[1]);
    if (sgn(n) < 0 || sgn(k) < 0)
        failDomain(f, arguments);
    if (k > n)
        return Value::fromInteger(0);
    if (sgn(k) == 0)
        return Value::fromInteger(1);
    // perm(n, k) >= k!
    if (!k.fits_ulong_p() || k.get_ui() > kMaxFactorialArgument)
        failIntegerTooLarge();
    const unsigned long kk = k.get_ui();
    // perm(n, k) is the falling product alone, so nothing is subtracted from the estimate here;
    // perm(5, 2) is 5 * 4 = 20.
    requireEstimatedBits(log2Falling(n, kk));
    return integerResult(fallingProduct(n, 0, kk));
}

// round(x, n) of an integer: ties to even at the n-th decimal (n < 0).
Value roundIntegerToDigits(const mpz_class &x, const mpz_class &digits)
{
    if (sgn(digits) >= 0)
        return Value::fromInteger(x);
    const mpz_class places = -digits;
    // 10**k > 2**(3k) > 2|x| when 3k > bits(x) + 1: the result is 0.
    if (!places.fits_ulong_p() || 3 * places.get_ui() > bitLength(x) + 1)
        return Value::fromInteger(0);
    const mpz_class scale = powerOfTen(places.get_ui());
    // Rounds to a whole number of scales and multiplies back. With two places, 1250 is 12.5
    // hundreds and gives 1200, while 1350 gives 1400. The result can be longer than x, as when 99
    // becomes 100, so it goes through integerResult.
    return integerResult(roundHalfEven(x, scale) * scale);
}

// round(x, n) of a real: the exact value of x rounded half to even at the n-th
// decimal, then the nearest double to that decimal (as Python does).
Value roundRealToDigits(double x, const mpz_class &digits)
{
    // Beyond these every double is unchanged, or rounds to zero.
    constexpr long kMostDigits = static_cast<long>((DBL_MANT_DIG - DBL_MIN_EXP) * 0.30103);
    constexpr long kFewestDigits = -static_cast<long>((DBL_MAX_EXP + 1) * 0.30103);
    if (!std::isfinite(x) || x == 0.0 || digits > kMostDigits)
        return Value::fromReal(x);
    // Multiplying by x instead of returning plain zero keeps the sign, so a negative x gives -0.0.
    if (digits < kFewestDigits)
        return Value::fromReal(0.0 * x);

    int binaryExponent = 0;
    // frexp gives a fraction from 0.5 up to but not including 1. Scaling it by the 53 mantissa
    // bits of a double makes it a whole number without loss. For 2.5 the fraction is 0.625 with
    // exponent 2, so shift is 2 - 53 = -51.
    const double fraction = std::frexp(std::fabs(x), &binaryExponent);
    const mpz_class mantissa(std::ldexp(fraction, DBL_MANT_DIG));  // |x| = mantissa * 2**shift
    const long shift = binaryExponent - DBL_MANT_DIG;
    // get_si cannot cut anything off, because the tests above have limited digits to the range
    // between the two constants.
    const long n = digits.get_si();
    const mpz_class scale = powerOfTen(static_cast<unsigned long>(std::labs(n)));

    // From here on num / den is built up to be exactly |x| * 10**n. Negative powers of ten or two
    // go into den, so both stay whole numbers and den stays positive, as roundHalfEven requires.
    mpz_class num = mantissa;
    mpz_class den = 1;
    if (n >= 0)
        num *= scale;
    else
        den = scale;
    if (shift >= 0)
        num <<= static_cast<mp_bitcnt_t>(shift);
    else
        den <<= static_cast<mp_bitcnt_t>(-shift);
    // Exact integers matter here. The double written 2.675 lies slightly below that decimal, so
    // rounding to two digits gives 2.67; multiplying by 100 in doubles could hide the difference.
    const mpz_class rounded = roundHalfEven(num, den);

    double result = 0.0;
    // For n >= 0 the decimal is rounded / 10**n; for n < 0 it is the whole number rounded *
    // 10**-n, passed with the denominator 1.
    const bool fits = n >= 0 ? roundedQuotient(rounded, scale, result)
                             : roundedQuotient(mpz_class(rounded * scale), mpz_class(1), result);
    // Rounding up can leave the range of doubles: the largest double, about 1.797e308, rounded at
    // n = -308 would be 2e308.
    if (!fits)
        failOverflow();
    // The work above was done on |x|, so the sign comes back here, also for a zero: round(-0.4, 0)
    // is -0.0.
    return Value::fromReal(std::copysign(result, x));
}

Value roundCall(const Function &f, const Arguments &arguments)
{
    const Value &v = arguments[0];
    requireNumber(v);
    // The count of arguments decides the kind of result for a real: round(2.5) is the integer 2,
    // while round(2.5, 0) is the real 2.0.
    if (arguments.size() == 2) {
        const mpz_class &digits = integerArgument(f, arguments[1]);
        return v.isIntegral() ? roundIntegerToDigits(v.integer, digits) : roundRealToDigits(v.real, digits);
    }
    if (v.isIntegral())
        return Value::fromInteger(v.integer);
    if (!std::isfinite(v.real))
        fail(QStringLiteral("函数'%1'不能把%2转换为整数").arg(nameOf(f), realText(v.real)));
    return Value::fromInteger(mpz_class(roundHalfEvenReal(v.real)));
}

// ---- kind-keeping functions ---------------------------------------------------------

Value absCall(const Function &, const Arguments &arguments)
{
    const Value &v = arguments[0];
    requireNumber(v);
    if (v.isReal())
        return Value::fromReal(std::fabs(v.real));
    return Value::fromInteger(abs(v.integer));
}

// min and max give the first argument that no other argument beats.
template <bool wantLargest>
Value extremeCall(const Function &, const Arguments &arguments)
{
    // All arguments are checked before the first comparison, so one that is not a number fails
    // wherever it stands.
    for (const Value &v : arguments)
        requireNumber(v);
    std::size_t best = 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::partial_ordering order = compareNumbers(arguments[i], arguments[best]);
        // The comparison is strict, so on a tie the earlier argument stays, with its kind: max(1,
        // 1.0) is the integer 1. A nan is unordered and beats nothing, nor is it beaten, so
        // max(nan, 1) is nan but max(1, nan) is 1.
        if (wantLargest ? order > 0 : order < 0)
            best = i;
    }
    return arguments[best];
}

// ---- the table ------------------------------------------------------------------------

double degreesOf(double v) { return v * (180.0 / std::numbers::pi); }
double radiansOf(double v) { return v * (std::numbers::pi / 180.0); }

// clang-format off
const std::array kFunctions = {
    // name        args            routine            real routine                                            overflow
    Function{"acos",      1, 1, realOfRealCall, [](double v) { return std::acos(v); }},
    Function{"acosh",     1, 1, realOfRealCall, [](double v) { return std::acosh(v); }},
    Function{"asin",      1, 1, realOfRealCall, [](double v) { return std::asin(v); }},
    Function{"asinh",     1, 1, realOfRealCall, [](double v) { return std::asinh(v); }},
    Function{"atan",      1, 1, realOfRealCall, [](double v) { return std::atan(v); }},
    Function{"atanh",     1, 1, realOfRealCall, [](double v) { return std::atanh(v); }},
    Function{"ceil",      1, 1, roundToIntegerCall, [](double v) { return std::ceil(v); }},
    Function{"cos",       1, 1, realOfRealCall, [](double v) { return std::cos(v); }},
    Function{"cosh",      1, 1, realOfRealCall, [](double v) { return std::cosh(v); }, nullptr, true},
    Function{"degrees",   1, 1, realOfRealCall, degreesOf, nullptr, true},
    Function{"erf",       1, 1, realOfRealCall, [](double v) { return std::erf(v); }},
    Function{"erfc",      1, 1, realOfRealCall, [](double v) { return std::erfc(v); }},
    Function{"exp",       1, 1, realOfRealCall, [](double v) { return std::exp(v); }, nullptr, true},
    Function{"expm1",     1, 1, realOfRealCall, [](double v) { return std::expm1(v); }, nullptr, true},
    Function{"fabs",      1, 1, realOfRealCall, [](double v) { return std::fabs(v); }},
    Function{"factorial", 1, 1, factorialOfArgument},
    Function{"floor",     1, 1, roundToIntegerCall, [](double v) { return std::floor(v); }},
    Function{"gamma",     1, 1, gammaCall, [](double v) { return std::tgamma(v); }, nullptr, true},
    Function{"isqrt",     1, 1, isqrtCall},
    Function{"lgamma",    1, 1, gammaCall, platform::log_gamma, nullptr, true},
    Function{"log10",     1, 1, logOfBaseCall, [](double v) { return std::log10(v); }},
    Function{"log1p",     1, 1, realOfRealCall, [](double v) { return std::log1p(v); }},
    Function{"log2",      1, 1, logOfBaseCall, [](double v) { return std::log2(v); }},
    Function{"radians",   1, 1, realOfRealCall, radiansOf, nullptr, true},
    Function{"sin",       1, 1, realOfRealCall, [](double v) { return std::sin(v); }},
    Function{"sinh",      1, 1, realOfRealCall, [](double v) { return std::sinh(v); }, nullptr, true},
    Function{"sqrt",      1, 1, realOfRealCall, [](double v) { return std::sqrt(v); }},
    Function{"tan",       1, 1, realOfRealCall, [](double v) { return std::tan(v); }},
    Function{"tanh",      1, 1, realOfRealCall, [](double v) { return std::tanh(v); }},
    Function{"trunc",     1, 1, roundToIntegerCall, [](double v) { return std::trunc(v); }},
    Function{"abs",       1, 1, absCall},
    Function{"atan2",     2, 2, realOfTwoRealsCall, nullptr, [](double a, double b) { return std::atan2(a, b); }},
    Function{"comb",      2, 2, combCall},
    Function{"copysign",  2, 2, realOfTwoRealsCall, nullptr, [](double a, double b) { return std::copysign(a, b); }},
    Function{"fmod",      2, 2, realOfTwoRealsCall, nullptr, [](double a, double b) { return std::fmod(a, b); }},
    Function{"gcd",       2, 2, gcdCall},
    Function{"ldexp",     2, 2, ldexpCall},
    Function{"pow",       2, 2, powCall},
    Function{"remainder", 2, 2, realOfTwoRealsCall, nullptr, [](double a, double b) { return std::remainder(a, b); }},
    Function{"log",       1, 2, logCall, [](double v) { return std::log(v); }},
    Function{"perm",      1, 2, permCall},
    Function{"round",     1, 2, roundCall},
    Function{"hypot",     1, kAnyCount, hypotCall, nullptr, nullptr, true},
    Function{"min",       2, kAnyCount, extremeCall<false>},
    Function{"max",       2, kAnyCount, extremeCall<true>},
};
// clang-format on

void requireArgumentCount(const Function &f, int given)
{
    const bool tooFew = given < f.minArguments;
    // kAnyCount is -1, so without the first test any count would appear to exceed the maximum.
    const bool tooMany = f.maxArguments != kAnyCount && given > f.maxArguments;
    if (!tooFew && !tooMany)
        return;
    // The wording follows the limits: an exact count, a lower limit alone, or a range. Equal
    // limits are tested first so that the range text is left for functions such as log, with 1 to
    // 2 arguments.
    if (f.minArguments == f.maxArguments)
        fail(QStringLiteral("函数'%1'需要%2个参数，实际给了%3个").arg(nameOf(f)).arg(f.minArguments).arg(given));
    if (f.maxArguments == kAnyCount)
        fail(QStringLiteral("函数'%1'至少需要%2个参数，实际给了%3个").arg(nameOf(f)).arg(f.minArguments).arg(given));
    fail(QStringLiteral("函数'%1'需要%2到%3个参数，实际给了%4个")
             .arg(nameOf(f)).arg(f.minArguments).arg(f.maxArguments).arg(given));
}

} // namespace

// The span points into the constant table of this file, so it and references to its entries stay
// valid while the program runs.
std::span<const Function> functionTable() { return kFunctions; }

Value callFunction(const Function &function, const Arguments &arguments)
{
    // The size is converted to a signed int because the limits are ints and kAnyCount is negative.
    requireArgumentCount(function, static_cast<int>(arguments.size()));
    return function.call(function, arguments);
}

} // namespace tabrix::formula::eval
