#pragma once
// Tokens of one line of a formula program: numbers, names and operator
// symbols. Anything else is a syntax failure.
#include "formula/eval_value.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tabrix::formula::eval {

struct Token {
    enum class Type { Number, Name, Symbol, End };
    Type type = Type::End;
    int column = 0;  // 1-based position in its line
    QString text;    // as written
    Value number;    // Type::Number

    bool is(const char *symbol) const { return type == Type::Symbol && text == QLatin1String(symbol); }
};

// A syntax problem of one line; `reason` continues a sentence that names the
// line ("中第3个字符'（'不是公式中可用的字符").
struct SyntaxProblem {
    QString reason;
};

// Splits `text`, whose first character stands in column `firstColumn` of its
// line, into tokens ending with one End token. Throws SyntaxProblem.
std::vector<Token> tokenize(QStringView text, int firstColumn);

} // namespace tabrix::formula::eval
