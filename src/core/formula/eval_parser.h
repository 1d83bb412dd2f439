#pragma once
// Syntax of formula programs: lines (empty, statement, if-line, body line)
// and expressions, parsed into one flat table of nodes. The whole text is
// parsed before anything runs.
#include "formula/eval_operators.h"
#include "formula/eval_value.h"

#include <QString>

#include <string>
#include <vector>

namespace tabrix::formula::eval {

// Parentheses, signs, powers and calls may nest this deep; deeper text is a
// syntax failure, so neither parsing nor running can exhaust the stack.
inline constexpr int kMaxNesting = 200;

enum class NodeKind {
    Literal,     // literal
    Name,        // name
    Call,        // name(operands...)
    Unary,       // op operands[0]
    Power,       // operands[0] ** operands[1]
    Chain,       // operands[0] ops[0] operands[1] ops[1] ... left to right
    Comparison,  // operands[0] ops[0] operands[1] ... as one chain of comparisons
};

struct Node {
    NodeKind kind = NodeKind::Literal;
    Op op = Op::Plus;
    Value literal;
    std::string name;
    std::vector<int> operands;  // indexes into Program::nodes
    std::vector<Op> ops;
};

enum class LineKind { Empty, Statement, If, Body };

struct Line {
    LineKind kind = LineKind::Empty;
    std::string target;   // assigned name; empty for a bare expression and an if-line
    int expression = -1;  // the statement's expression or the if-line's condition
};

struct Program {
    std::vector<Node> nodes;
    std::vector<Line> lines;
};

// Parses the whole program text. On a syntax failure returns false and sets
// `description` ("语法错误：第2行'if x>0:'后面缺少语句行").
bool parseProgram(const QString &text, Program &program, QString &description);

} // namespace tabrix::formula::eval
