#pragma once
// Translation of IDS conversion formulas ("y=0.1*x-40", "y=(x)@(0fh)",
// "y=x>=128:x-256#x<128:x") into programs of the restricted formula
// language, and the verdict on one formula: translated, then run once with
// x = 1.
#include "report.h"

#include <QString>

namespace tabrix::formula {

// A translated program, or why the formula could not be translated.
struct Translation {
    bool ok = false;
    QString program; // program text, lines separated by "\n" (when ok)
    QString failure; // Chinese description (when not ok)

    static Translation success(const QString &program) { return {true, program, {}}; }
    static Translation failed(const QString &failure) { return {false, {}, failure}; }
};

// Whole formula: writes the warnings about a missing x and an ambiguous
// "log" as report lines, then translates each ";"-separated sub-formula and
// joins the translations with line breaks.
Translation full_formula(ReportSink &sink, const QString &formula);

// One sub-formula through the ordered rewrites. Fails only for a piecewise
// formula ("…#…") that does not begin with an assignment head such as "y=".
Translation format_formula(const QString &subFormula);

// Wraps the parenthesised argument after every occurrence of `function`
// ("cos", "sin" or "tan") so that it is read in degrees:
// "cos(x)" -> "cos((x)*(pi/180))". "tanh" is left alone.
QString convert_degree_radian(const QString &text, const QString &function);

// One hexadecimal word in IDS notation to its "0x" form: "0fh" -> "0x0f".
QString delete_last_h(const QString &word);

struct FormulaOutcome {
    bool right = false;
    QString description; // why the formula failed (when not right)
};

// Translates `formula` (writing full_formula's warnings) and evaluates it with
// x = 1. Never throws: every failure becomes an error outcome.
FormulaOutcome idsFormula(ReportSink &sink, const QString &formula);

// Guesses at the cause of a formula error: full-width parentheses with their
// 1-based positions, then unbalanced ASCII parentheses. Empty when neither.
QString where_error(const QString &formula);

} // namespace tabrix::formula
