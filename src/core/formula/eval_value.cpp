/*
 * Builds the tagged values that formulas compute with, converts exact integers to doubles and
 * writes values as text. Conversion runs from toReal through integerToReal to roundedQuotient,
 * which divides directly when both integers fit a double's 53-bit significand and otherwise leaves
 * the rounding to roundedPositiveQuotient. Limits are enforced by throwing: the require functions
 * end in fail(), whose RunFailure carries the message. No state is kept between calls.
 */
#include "formula/eval_value.h"

#include "formula/eval_functions.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace tabrix::formula::eval {

Value Value::fromInteger(mpz_class v)
{
    Value value;
    value.kind = Kind::Integer;
    value.integer = std::move(v);
    return value;
}

Value Value::fromReal(double v)
{
    Value value;
    value.kind = Kind::Real;
    value.real = v;
    return value;
}

Value Value::fromTruth(bool v)
{
    Value value;
    value.kind = Kind::Truth;
    // Truth values live in the integer field, so code that reads an integral value needs no
    // separate case for them.
    value.integer = v ? 1 : 0;
    return value;
}

Value Value::fromFunction(const Function *f)
{
    Value value;
    value.kind = Kind::Function;
    value.function = f;
    return value;
}

void fail(const QString &description) { throw RunFailure{description}; }

std::uint64_t bitLength(const mpz_class &v)
{
    // mpz_sizeinbase reports 1 for zero, so zero needs its own answer. The sign is ignored: 5 and
    // -5 both give 3.
    if (sgn(v) == 0)
        return 0;
    return mpz_sizeinbase(v.get_mpz_t(), 2);
}

void failIntegerTooLarge()
{
    fail(QStringLiteral("整数结果超过%1位的上限").arg(kMaxIntegerBits));
}

void requireIntegerBits(std::uint64_t bits)
{
    if (bits > kMaxIntegerBits)
        failIntegerTooLarge();
}

Value integerResult(mpz_class v)
{
    // The number already exists here, so this limits what is passed on, not the work of computing
    // it; requireIntegerBits takes an estimate beforehand.
    requireIntegerBits(bitLength(v));
    return Value::fromInteger(std::move(v));
}

void requireNumber(const Value &v)
{
    if (v.isFunction())
        fail(QStringLiteral("函数'%1'不能当作数值使用").arg(QLatin1String(v.function->name)));
}

namespace {

// Python's long/long true division: take DBL_MANT_DIG + 2 or more quotient
// bits, remember whether anything was lost, then round by hand so the
// conversion to double is exact (also for results in the subnormal range).
bool roundedPositiveQuotient(const mpz_class &a, const mpz_class &b, double &out)
{
    // Both arguments must be positive; roundedQuotient strips the signs and handles a zero
    // numerator first.
    const long aBits = static_cast<long>(bitLength(a));
    const long bBits = static_cast<long>(bitLength(b));
    const long diff = aBits - bBits;  // 2**(diff-1) < a/b < 2**(diff+1)
    if (diff > DBL_MAX_EXP)
        return false;
    // With diff at most -1076 the quotient is below 2**-1075, half the smallest subnormal, so it
    // rounds to zero.
    if (diff < DBL_MIN_EXP - DBL_MANT_DIG - 1) {
        out = 0.0;
        return true;
    }
    // In the normal range this scaling leaves a quotient of 55 or 56 bits, at least two more than
    // are kept. The clamp at DBL_MIN_EXP gives smaller quotients fewer bits, matching the fixed
    // spacing of subnormals.
    const long shift = std::max(diff, static_cast<long>(DBL_MIN_EXP)) - DBL_MANT_DIG - 2;
    bool inexact = false;
    mpz_class x;
    if (shift <= 0) {
        mpz_mul_2exp(x.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    } else {
        mpz_fdiv_q_2exp(x.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
        inexact = mpz_scan1(a.get_mpz_t(), 0) < static_cast<mp_bitcnt_t>(shift);
    }
    mpz_class remainder;
    mpz_tdiv_qr(x.get_mpz_t(), remainder.get_mpz_t(), x.get_mpz_t(), b.get_mpz_t());
    inexact = inexact || sgn(remainder) != 0;

    const long xBits = static_cast<long>(bitLength(x));
    // At least 2, so extraBits - 1 is a valid bit position. Example: 2**53+1 over 1 has diff 53
    // and shift -2, so x is 2**55+4 with 56 bits and extraBits is 3. low and half are both 4, a
    // tie, and bit 3 of x is clear, so x drops to 2**55 and the result is 2**53.
    const long extraBits = std::max(xBits, DBL_MIN_EXP - shift) - DBL_MANT_DIG;
    mpz_class low;
    mpz_tdiv_r_2exp(low.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(extraBits));
    x -= low;
    mpz_class half;
    mpz_setbit(half.get_mpz_t(), static_cast<mp_bitcnt_t>(extraBits - 1));
    const int lowVsHalf = cmp(low, half);
    // Anything lost earlier turns an apparent tie into more than half, so inexact is tested before
    // the even bit.
    if (lowVsHalf > 0
        || (lowVsHalf == 0 && (inexact || mpz_tstbit(x.get_mpz_t(), extraBits) != 0)))
        x += 2 * half;

    const double dx = x.get_d();  // exact: x has at most DBL_MANT_DIG significant bits
    // xBits was measured before rounding. A carry can lift x to exactly 2**xBits, so at the top
    // exponent that case overflows too.
    if (shift + xBits >= DBL_MAX_EXP
        && (shift + xBits > DBL_MAX_EXP || dx == std::ldexp(1.0, static_cast<int>(xBits))))
        return false;
    out = std::ldexp(dx, static_cast<int>(shift));
    return true;
}

constexpr std::uint64_t kExactDoubleBits = DBL_MANT_DIG;

} // namespace

bool roundedQuotient(const mpz_class &a, const mpz_class &b, double &out)
{
    const bool negative = (sgn(a) < 0) != (sgn(b) < 0);
    if (bitLength(a) <= kExactDoubleBits && bitLength(b) <= kExactDoubleBits) {
        out = a.get_d() / b.get_d();  // both exact, one correctly rounded division
        return true;
    }
    if (sgn(a) == 0) {
        out = negative ? -0.0 : 0.0;
        return true;
    }
    const mpz_class absA = abs(a);
    const mpz_class absB = abs(b);
    if (!roundedPositiveQuotient(absA, absB, out))
        return false;
    if (negative)
        out = -out;
    return true;
}

double integerToReal(const mpz_class &v)
{
    // get_d truncates longer integers instead of rounding them, so those go through a quotient by
    // 1.
    if (bitLength(v) <= kExactDoubleBits)
        return v.get_d();
    double out = 0.0;
    if (!roundedQuotient(v, mpz_class(1), out))
        fail(QStringLiteral("整数过大，无法转换为实数"));
    return out;
}

double toReal(const Value &v)
{
    requireNumber(v);
    return v.isReal() ? v.real : integerToReal(v.integer);
}

void requireFiniteResult(double result, bool operandsFinite)
{
    if (std::isinf(result) && operandsFinite)
        fail(QStringLiteral("实数结果过大，无法表示"));
}

QString realText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");

    // Shortest round-trip digits and decimal exponent, e.g. "-1.25e+02".
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    const std::string scientific(buffer, written.ptr);
    const std::size_t ePos = scientific.find('e');
    std::string mantissa = scientific.substr(0, ePos);
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    std::copy_if(mantissa.begin(), mantissa.end(), std::back_inserter(digits),
                 [](char c) { return c != '.'; });

    // Python switches to exponent notation outside 1e-4 <= |v| < 1e16.
    const int pointPos = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    std::string text = negative ? "-" : "";
    // Digits "125" with exponent 2 give pointPos 3, equal to count, so the text is 125.0; with
    // exponent 1 it is 12.5. For 0.0001 pointPos is -3 and three zeros are inserted; for 1e-05 it
    // is -4, which selects the exponent form.
    if (pointPos > -4 && pointPos <= 16) {
        if (pointPos <= 0)
            text += "0." + std::string(-pointPos, '0') + digits;
        else if (pointPos < count)
            text += digits.substr(0, pointPos) + "." + digits.substr(pointPos);
        else
            text += digits + std::string(pointPos - count, '0') + ".0";
    } else {
        text += digits.substr(0, 1);
        if (count > 1)
            text += "." + digits.substr(1);
        const int shown = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (shown < 10)
            text += '0';
        text += std::to_string(shown);
    }
    return QString::fromLatin1(text.c_str());
}

QString integerText(const mpz_class &v)
{
    const std::uint64_t bits = bitLength(v);
    // Long numbers skip the decimal conversion entirely; their placeholder gives the bit count and
    // drops the sign.
    if (bits > kMaxWrittenIntegerBits)
        return QStringLiteral("<%1位整数>").arg(bits);
    return QString::fromLatin1(v.get_str(10).c_str());
}

QString valueText(const Value &v)
{
    switch (v.kind) {
    case Kind::Integer:
        return integerText(v.integer);
    case Kind::Real:
        return realText(v.real);
    case Kind::Truth:
        return sgn(v.integer) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Function:
        return QStringLiteral("<函数%1>").arg(QLatin1String(v.function->name));
    }
    return {};
}

} // namespace tabrix::formula::eval
