#pragma once
// The mathematical functions of the formula language, as one table: name,
// number of arguments, and the routine that computes the result.
#include "formula/eval_value.h"

#include <span>
#include <vector>

namespace tabrix::formula::eval {

using Arguments = std::vector<Value>;

inline constexpr int kAnyCount = -1;

struct Function {
    const char *name;
    int minArguments;
    int maxArguments;  // kAnyCount: no upper limit
    Value (*call)(const Function &self, const Arguments &arguments);
    // For the functions that a library routine computes on reals:
    double (*realOfReal)(double) = nullptr;
    double (*realOfTwoReals)(double, double) = nullptr;
    bool canOverflow = false;  // an infinite result of a finite argument is an overflow, not a domain failure
};

// Every function, in a fixed order.
std::span<const Function> functionTable();

// Checks the number of arguments, then computes. Fails with a description.
Value callFunction(const Function &function, const Arguments &arguments);

} // namespace tabrix::formula::eval
