#pragma once
// Values of the formula language: exact integers, reals, truth values and
// functions, with the size bounds that keep every run short, and the
// conversions and texts shared by the operators and the functions.
#include <QString>
#include <gmpxx.h>

#include <cstdint>

namespace tabrix::formula::eval {

// An exact integer result may have at most this many bits. Results that would
// be larger fail before the work is done ("9**9**9**9", "factorial(10**6)").
inline constexpr std::uint64_t kMaxIntegerBits = 1000000;
// Every integer a run produces is counted; the sum bounds the time and the
// memory of one run, however many large operations a formula repeats.
inline constexpr std::uint64_t kMaxIntegerWorkBits = 64 * kMaxIntegerBits;
// Integers longer than this are written as a placeholder, not in full.
inline constexpr std::uint64_t kMaxWrittenIntegerBits = 4096;

struct Function;

enum class Kind { Integer, Real, Truth, Function };

struct Value {
    Kind kind = Kind::Integer;
    mpz_class integer;                   // Integer, and Truth as 0 or 1
    double real = 0.0;                   // Real
    const Function *function = nullptr;  // Function

    static Value fromInteger(mpz_class v);
    static Value fromReal(double v);
    static Value fromTruth(bool v);
    static Value fromFunction(const Function *f);

    // Integers and truth values; truth values count as 1 and 0.
    bool isIntegral() const { return kind == Kind::Integer || kind == Kind::Truth; }
    bool isReal() const { return kind == Kind::Real; }
    bool isFunction() const { return kind == Kind::Function; }
};

// A failure while a program runs. It never leaves the evaluator: evaluate()
// turns it into the failure description of its result.
struct RunFailure {
    QString description;
};

[[noreturn]] void fail(const QString &description);

// Number of bits of |v|; 0 for 0.
std::uint64_t bitLength(const mpz_class &v);

// Fails unless an integer of `bits` bits stays within kMaxIntegerBits.
void requireIntegerBits(std::uint64_t bits);
[[noreturn]] void failIntegerTooLarge();

// An integer value, after checking its size.
Value integerResult(mpz_class v);

// Fails when v is a function: functions cannot take part in arithmetic.
void requireNumber(const Value &v);

// a / b correctly rounded to the nearest double (ties to even), as Python's
// int / int. b must not be zero. Returns false when the quotient is too large
// for a double.
bool roundedQuotient(const mpz_class &a, const mpz_class &b, double &out);

// The nearest double to v; fails when v is too large for a double.
double integerToReal(const mpz_class &v);
// Any number as a double (integers converted as above).
double toReal(const Value &v);

// Fails when a real result overflowed although its operands were finite.
void requireFiniteResult(double result, bool operandsFinite);

// Shortest text that reads back as the same double, written as Python writes
// reals: "3.5", "1.0", "1e+16", "1e-05", "inf", "nan".
QString realText(double v);
// Decimal text of an integer, or a placeholder for very long ones, so that
// writing a value never costs much.
QString integerText(const mpz_class &v);
// Text of any value; truth values read "True" and "False".
QString valueText(const Value &v);

} // namespace tabrix::formula::eval
