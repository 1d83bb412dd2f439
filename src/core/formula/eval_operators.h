#pragma once
// Operators of the formula language with Python 3's arithmetic: exact
// integers where both operands are integers, reals otherwise, floor division
// and remainder with the sign of the divisor, bitwise operators on integers.
#include "formula/eval_value.h"

#include <QString>

#include <compare>

namespace tabrix::formula::eval {

enum class Op {
    // binary, loosest first
    BitOr, BitXor, BitAnd, ShiftLeft, ShiftRight,
    Add, Subtract, Multiply, Divide, FloorDivide, Modulo, Power,
    // unary
    Plus, Minus, Invert,
    // comparisons
    Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual,
};

// The operator as written in a formula ("//", "<=", "~").
QString opSymbol(Op op);

Value applyBinary(Op op, const Value &left, const Value &right);
Value applyUnary(Op op, const Value &operand);
// One link of a comparison chain. nan compares unequal to everything.
bool applyComparison(Op op, const Value &left, const Value &right);

// Exact ordering of two numbers, integers and reals alike; unordered when a
// nan takes part.
std::partial_ordering compareNumbers(const Value &left, const Value &right);

// Powers, shared with the function pow.
Value integerPower(const mpz_class &base, const mpz_class &exponent);  // exponent >= 0
double realPower(double base, double exponent);

// True for finite reals without a fraction.
bool isIntegralReal(double v);

} // namespace tabrix::formula::eval
