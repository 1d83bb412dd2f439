/*
 * Computes the operators on values that are either integral (integers and truth values) or real.
 * The entry points first require numbers, then pick a path by operand kind: two integral operands
 * stay in GMP integers, and a real on either side moves arithmetic to doubles. Integer operations
 * that can grow test the least possible size of the result before computing it, so a huge result
 * fails before memory and time are spent. Failures leave through the fail helpers and not through
 * return values. Comparisons go through one ordering function that never rounds an integer.
 */
#include "formula/eval_operators.h"

#include <cmath>

namespace tabrix::formula::eval {

// The binary and unary forms of plus and minus share their text, so the text alone does not
// identify the operator.
QString opSymbol(Op op)
{
    switch (op) {
    case Op::BitOr: return QStringLiteral("|");
    case Op::BitXor: return QStringLiteral("^");
    case Op::BitAnd: return QStringLiteral("&");
    case Op::ShiftLeft: return QStringLiteral("<<");
    case Op::ShiftRight: return QStringLiteral(">>");
    case Op::Add: return QStringLiteral("+");
    case Op::Subtract: return QStringLiteral("-");
    case Op::Multiply: return QStringLiteral("*");
    case Op::Divide: return QStringLiteral("/");
    case Op::FloorDivide: return QStringLiteral("//");
    case Op::Modulo: return QStringLiteral("%");
    case Op::Power: return QStringLiteral("**");
    case Op::Plus: return QStringLiteral("+");
    case Op::Minus: return QStringLiteral("-");
    case Op::Invert: return QStringLiteral("~");
    case Op::Less: return QStringLiteral("<");
    case Op::LessEqual: return QStringLiteral("<=");
    case Op::Greater: return QStringLiteral(">");
    case Op::GreaterEqual: return QStringLiteral(">=");
    case Op::Equal: return QStringLiteral("==");
    case Op::NotEqual: return QStringLiteral("!=");
    }
    return {};
}

// The finite test comes first because an infinity equals its own floor and would otherwise pass.
bool isIntegralReal(double v) { return std::isfinite(v) && v == std::floor(v); }

namespace {

[[noreturn]] void failDivisionByZero() { fail(QStringLiteral("除数为零")); }

// ---- exact integers -------------------------------------------------------

Value integerAddSubtract(Op op, const mpz_class &a, const mpz_class &b)
{
    return integerResult(op == Op::Add ? mpz_class(a + b) : mpz_class(a - b));
}

// A product of an m-bit and an n-bit number has m+n-1 or m+n bits: 4*4=16 needs 5 bits and 7*7=49
// needs 6, both from 3-bit factors. The early test uses the lower figure so that it never refuses
// a product that would fit; integerResult receives the actual product.
Value integerMultiply(const mpz_class &a, const mpz_class &b)
{
    const std::uint64_t aBits = bitLength(a);
    const std::uint64_t bBits = bitLength(b);
    if (aBits != 0 && bBits != 0)
        requireIntegerBits(aBits + bBits - 1);  // the smallest possible product size
    return integerResult(a * b);
}

// Rounds toward minus infinity, so the remainder takes the divisor's sign: -7 and 2 give quotient
// -4 and remainder 1, while 7 and -2 give -4 and -1. Neither result has more bits than the larger
// operand, so no size test is needed.
Value integerFloorDivMod(Op op, const mpz_class &a, const mpz_class &b)
{
    if (sgn(b) == 0)
        failDivisionByZero();
    mpz_class result;
    if (op == Op::FloorDivide)
        mpz_fdiv_q(result.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    else
        mpz_fdiv_r(result.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return Value::fromInteger(std::move(result));
}

// Both integers go to roundedQuotient whole. Converting them to doubles first could overflow or
// round even when the quotient itself is an ordinary number.
double integerTrueDivide(const mpz_class &a, const mpz_class &b)
{
    if (sgn(b) == 0)
        failDivisionByZero();
    double result = 0.0;
    if (!roundedQuotient(a, b, result))
        fail(QStringLiteral("实数结果过大，无法表示"));
    return result;
}

// The count must not be negative; bitwise checks that. Zero is handled first so that shifting it
// by any count, however large, gives zero and does not fail.
Value shiftLeft(const mpz_class &a, const mpz_class &count)
{
    if (sgn(a) == 0)
        return Value::fromInteger(0);
    // Bounding the count first keeps the sum of bits below from wrapping around. That sum is the
    // exact size: 5 has 3 bits, and 5<<2 = 20 has 5.
    if (!count.fits_ulong_p() || count > static_cast<unsigned long>(kMaxIntegerBits))
        failIntegerTooLarge();
    const unsigned long n = count.get_ui();
    requireIntegerBits(bitLength(a) + n);
    mpz_class result;
    mpz_mul_2exp(result.get_mpz_t(), a.get_mpz_t(), n);
    return Value::fromInteger(std::move(result));
}

// Rounds toward minus infinity, so -5>>1 is -3. Once the count reaches the bit length only the
// sign matters: 5>>3 is 0 and -5>>3 is -1. A count too big for unsigned long takes the same way
// out.
Value shiftRight(const mpz_class &a, const mpz_class &count)
{
    if (!count.fits_ulong_p() || count.get_ui() >= bitLength(a))
        return Value::fromInteger(sgn(a) < 0 ? -1 : 0);  // every bit shifted out, rounding down
    mpz_class result;
    mpz_fdiv_q_2exp(result.get_mpz_t(), a.get_mpz_t(), count.get_ui());
    return Value::fromInteger(std::move(result));
}

Value bitwise(Op op, const Value &left, const Value &right)
{
    if (!left.isIntegral() || !right.isIntegral())
        fail(QStringLiteral("按位运算'%1'不能用于实数").arg(opSymbol(op)));
    const mpz_class &a = left.integer;
    const mpz_class &b = right.integer;
    // Shifts return before the truth value rule below, so True<<True is the integer 2.
    if (op == Op::ShiftLeft || op == Op::ShiftRight) {
        if (sgn(b) < 0)
            fail(QStringLiteral("移位位数不能为负数"));
        return op == Op::ShiftLeft ? shiftLeft(a, b) : shiftRight(a, b);
    }
    // GMP treats negative numbers as two's complement with endless sign bits, so -1 & 5 is 5.
    mpz_class result;
    if (op == Op::BitAnd)
        result = a & b;
    else if (op == Op::BitOr)
        result = a | b;
    else
        result = a ^ b;
    // As in Python, two truth values give a truth value.
    if (left.kind == Kind::Truth && right.kind == Kind::Truth)
        return Value::fromTruth(sgn(result) != 0);
    return Value::fromInteger(std::move(result));
}

// ---- reals ------------------------------------------------------------------

// Python's float divmod: the remainder takes the sign of the divisor and the
// quotient is rounded so that quotient * b + remainder stays close to a.
double realFloorDivMod(Op op, double a, double b)
{
    if (b == 0.0)
        failDivisionByZero();
    // fmod gives a remainder with the sign of a. For -7 and 2 it is -1 and the quotient -3; as the
    // signs differ, one step of correction gives 1 and -4.
    double mod = std::fmod(a, b);
    double div = (a - mod) / b;
    if (mod != 0.0) {
        if ((b < 0) != (mod < 0)) {
            mod += b;
            div -= 1.0;
        }
    } else {
        // An exact division still yields a zero with the divisor's sign, so 6.0 % -3.0 is -0.0.
        mod = std::copysign(0.0, b);
    }
    double floorDiv = 0.0;
    if (div != 0.0) {
        floorDiv = std::floor(div);
        // The division above can round to just below a whole number, where floor would be one too
        // low; this brings it back to the nearest one.
        if (div - floorDiv > 0.5)
            floorDiv += 1.0;
    } else {
        floorDiv = std::copysign(0.0, a / b);
    }
    return op == Op::FloorDivide ? floorDiv : mod;
}

double realArithmetic(Op op, double a, double b)
{
    double result = 0.0;
    switch (op) {
    case Op::Add: result = a + b; break;
    case Op::Subtract: result = a - b; break;
    case Op::Multiply: result = a * b; break;
    case Op::Divide:
        if (b == 0.0)
            failDivisionByZero();
        result = a / b;
        break;
    case Op::FloorDivide:
    case Op::Modulo: result = realFloorDivMod(op, a, b); break;
    // Returns directly because realPower makes its own checks of operands and result.
    case Op::Power: return realPower(a, b);
    default: break;
    }
    // The flag tells the check whether both operands were finite, which separates a result that
    // left the range from an infinity or nan that was passed in.
    requireFiniteResult(result, std::isfinite(a) && std::isfinite(b));
    return result;
}

// Division of two integers gives a real even when it is exact, so 4/2 is 2.0. Leaving the switch
// leads to the real path, as for 2**-1 = 0.5.
Value arithmetic(Op op, const Value &left, const Value &right)
{
    if (left.isIntegral() && right.isIntegral()) {
        const mpz_class &a = left.integer;
        const mpz_class &b = right.integer;
        switch (op) {
        case Op::Add:
        case Op::Subtract: return integerAddSubtract(op, a, b);
        case Op::Multiply: return integerMultiply(a, b);
        case Op::Divide: return Value::fromReal(integerTrueDivide(a, b));
        case Op::FloorDivide:
        case Op::Modulo: return integerFloorDivMod(op, a, b);
        case Op::Power:
            if (sgn(b) >= 0)
                return integerPower(a, b);
            break;  // a negative exponent gives a real
        default: break;
        }
    }
    return Value::fromReal(realArithmetic(op, toReal(left), toReal(right)));
}

} // namespace

// The bases 0, 1 and -1 never grow, so they are settled before the exponent is bounded and work
// with an exponent of any size. The zero exponent comes first, which makes 0**0 equal 1.
Value integerPower(const mpz_class &base, const mpz_class &exponent)
{
    if (sgn(exponent) == 0 || base == 1)
        return Value::fromInteger(1);
    if (sgn(base) == 0)
        return Value::fromInteger(0);
    if (base == -1)
        return Value::fromInteger(mpz_odd_p(exponent.get_mpz_t()) ? -1 : 1);
    // |base| >= 2, so the result has at least `exponent` bits.
    if (!exponent.fits_ulong_p() || exponent > static_cast<unsigned long>(kMaxIntegerBits))
        failIntegerTooLarge();
    const unsigned long n = exponent.get_ui();
    // A base of k bits is at least 2 to the power k-1, which gives this lower limit: for 3**4 it
    // is (2-1)*4+1 = 5 bits, while 81 takes 7. The bound on n above also keeps this multiplication
    // small.
    requireIntegerBits((bitLength(base) - 1) * n + 1);  // the smallest possible size
    mpz_class result;
    mpz_pow_ui(result.get_mpz_t(), base.get_mpz_t(), n);
    return integerResult(std::move(result));
}

// Anything to the power 0 is 1, nan included, so that test precedes the one for nan. Later tests
// may assume finite operands: a zero base with a negative exponent and a negative base with a
// fractional one fail with their own messages, where pow would return infinity or nan.
double realPower(double base, double exponent)
{
    if (exponent == 0.0)
        return 1.0;
    // nan, infinite operands: the C library's special values agree with Python's.
    if (std::isnan(base) || std::isnan(exponent) || std::isinf(base) || std::isinf(exponent))
        return std::pow(base, exponent);
    if (base == 0.0 && exponent < 0.0)
        fail(QStringLiteral("0不能取负数次幂"));
    if (base < 0.0 && !isIntegralReal(exponent))
        fail(QStringLiteral("负数不能取非整数次幂"));
    const double result = std::pow(base, exponent);
    requireFiniteResult(result, true);
    return result;
}

Value applyBinary(Op op, const Value &left, const Value &right)
{
    requireNumber(left);
    requireNumber(right);
    switch (op) {
    case Op::BitOr:
    case Op::BitXor:
    case Op::BitAnd:
    case Op::ShiftLeft:
    case Op::ShiftRight: return bitwise(op, left, right);
    default: return arithmetic(op, left, right);
    }
}

// A truth value is computed on as its integer, so -True is -1. Inversion uses the identity ~v =
// -v-1, which gives ~5 = -6.
Value applyUnary(Op op, const Value &operand)
{
    requireNumber(operand);
    if (operand.isReal()) {
        if (op == Op::Invert)
            fail(QStringLiteral("按位运算'~'不能用于实数"));
        return Value::fromReal(op == Op::Minus ? -operand.real : operand.real);
    }
    const mpz_class &v = operand.integer;
    switch (op) {
    case Op::Minus: return Value::fromInteger(-v);
    case Op::Invert: return Value::fromInteger(-v - 1);
    default: return Value::fromInteger(v);  // +True is the integer 1
    }
}

std::partial_ordering compareNumbers(const Value &left, const Value &right)
{
    if (left.isIntegral() && right.isIntegral())
        return cmp(left.integer, right.integer) <=> 0;
    if (left.isReal() && right.isReal())
        return left.real <=> right.real;
    // An integer against a real, compared exactly (no rounding of the integer).
    const bool integerLeft = left.isIntegral();
    const double real = integerLeft ? right.real : left.real;
    // Must precede mpz_cmp_d, whose result is undefined for nan.
    if (std::isnan(real))
        return std::partial_ordering::unordered;
    const mpz_class &integer = integerLeft ? left.integer : right.integer;
    // Exactness shows beyond 53 bits: 9007199254740993 is greater than 9007199254740992.0, though
    // converting it to double would make them equal. When the integer is on the right, the order
    // is reversed by swapping the sides of the comparison with 0.
    const int c = mpz_cmp_d(integer.get_mpz_t(), real);  // also right for infinities
    return integerLeft ? (c <=> 0) : (0 <=> c);
}

// With nan the order is unordered, for which every relation tested here is false except not-equal.
bool applyComparison(Op op, const Value &left, const Value &right)
{
    requireNumber(left);
    requireNumber(right);
    const std::partial_ordering order = compareNumbers(left, right);
    switch (op) {
    case Op::Less: return order < 0;
    case Op::LessEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterEqual: return order >= 0;
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    default: return false;
    }
}

} // namespace tabrix::formula::eval
