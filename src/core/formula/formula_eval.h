#pragma once
// The restricted formula language in which translated conversion formulas
// run: numbers, arithmetic, bitwise and comparison operators, the math
// functions and constants, assignments and one-line conditionals. Nothing
// else can be reached from a formula.
#include <QString>
#include <map>

namespace tabrix::formula {

struct EvalResult {
    bool ok = false;
    QString description;                // failure description (Chinese) when !ok
    std::map<QString, QString> values;  // when ok: x and every assigned name that
                                        // holds a number, for tests: decimal integers
                                        // (a placeholder beyond 4096 bits), reals as
                                        // Python writes them, "True"/"False"
};

// Runs `program` with x bound to 1. Never throws for anything a formula holds.
EvalResult evaluate(const QString &program);

} // namespace tabrix::formula
