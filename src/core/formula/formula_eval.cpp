/*
 * Runs formula text in two stages: evaluate() has it parsed into a Program, then a Runner walks
 * the lines in order against one map of names. Assignments change that map and later lines read
 * it, falling back to the built-in constants and functions. Expressions are evaluated by recursion
 * over node indexes, with integers charged to one budget for the run. Failures are thrown from any
 * depth and end up as the result's description.
 */
#include "formula/formula_eval.h"

#include "formula/eval_functions.h"
#include "formula/eval_operators.h"
#include "formula/eval_parser.h"
#include "formula/eval_value.h"

#include <cmath>
#include <map>
#include <new>
#include <numbers>
#include <string>

namespace tabrix::formula {

namespace {

using namespace eval;

// The names every program starts with: the constants and the functions.
// Built once; a program's own assignments shadow them.
const std::map<std::string, Value> &builtinNames()
{
    static const std::map<std::string, Value> names = [] {
        std::map<std::string, Value> table;
        table["pi"] = Value::fromReal(std::numbers::pi);
        table["e"] = Value::fromReal(std::numbers::e);
        table["tau"] = Value::fromReal(2 * std::numbers::pi);
        table["inf"] = Value::fromReal(INFINITY);
        table["nan"] = Value::fromReal(NAN);
        // The values point at the table's entries, so those entries must stay in place as long as
        // this map does.
        for (const Function &f : functionTable())
            table[f.name] = Value::fromFunction(&f);
        return table;
    }();
    return names;
}

// Runs a parsed program line by line against one environment.
class Runner {
public:
    // Keeps a reference, so the Program must outlive the Runner.
    explicit Runner(const Program &program) : program_(program)
    {
        environment_["x"] = Value::fromInteger(1);
    }

    void run()
    {
        const std::vector<Line> &lines = program_.lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line &line = lines[i];
            switch (line.kind) {
            case LineKind::Empty:
                break;
            case LineKind::If:
                // The body is the next entry: a false condition steps over it, a true one falls
                // through to it. With x = 1 and the entries empty, if x>=128, y=x-256, if x<128,
                // y=x, entry 1 is false and moves i to 2, the loop goes on to 3, which is true,
                // and entry 4 sets y to 1.
                if (!isTrue(evaluate(line.expression)))
                    ++i;  // skip the body line
                break;
            case LineKind::Statement:
            case LineKind::Body:
                runStatement(line);
                break;
            }
        }
    }

    // x and every assigned name that holds a number.
    std::map<QString, QString> values() const
    {
        std::map<QString, QString> result;
        for (const auto &[name, v] : environment_)
            if (!v.isFunction())
                result[QString::fromStdString(name)] = valueText(v);
        return result;
    }

private:
    static bool isTrue(const Value &v)
    {
        if (v.isIntegral())
            return sgn(v.integer) != 0;
        if (v.isReal())
            return v.real != 0.0;  // nan counts as true, as in Python
        return true;
    }

    void runStatement(const Line &line)
    {
        // Evaluated before the target is touched, so x=x+1 reads the old x. A bare expression is
        // evaluated too and can still fail the run.
        Value value = evaluate(line.expression);
        if (line.target.empty())
            return;
        environment_[line.target] = std::move(value);
    }

    const Value &lookUp(const std::string &name) const
    {
        if (const auto own = environment_.find(name); own != environment_.end())
            return own->second;
        const std::map<std::string, Value> &builtins = builtinNames();
        if (const auto builtin = builtins.find(name); builtin != builtins.end())
            return builtin->second;
        fail(QStringLiteral("未知的名称'%1'").arg(QString::fromStdString(name)));
    }

    // Every integer a run produces is counted against one budget.
    Value counted(Value v)
    {
        // Reals and functions cost nothing; literals and names count at each use. A chain charges
        // each running result, and the last one again as the node's own value: 1+2+3 costs 5 bits
        // for the operands, 2 and 3 for the sums and 3 for the node, 13 in all.
        if (v.isIntegral()) {
            work_ += bitLength(v.integer);
            if (work_ > kMaxIntegerWorkBits)
                fail(QStringLiteral("整数运算量超过上限"));
        }
        return v;
    }

    Value evaluate(int index) { return counted(evaluateNode(program_.nodes[index])); }

    Value evaluateNode(const Node &node)
    {
        switch (node.kind) {
        case NodeKind::Literal:
            return node.literal;
        case NodeKind::Name:
            return lookUp(node.name);
        case NodeKind::Call:
            return evaluateCall(node);
        case NodeKind::Unary:
            return applyUnary(node.op, evaluate(node.operands[0]));
        case NodeKind::Power: {
            // Evaluated in its own statement because C++ leaves the order of function arguments
            // open; a failing base is thus reported before a failing exponent.
            const Value base = evaluate(node.operands[0]);
            return applyBinary(Op::Power, base, evaluate(node.operands[1]));
        }
        case NodeKind::Chain:
            return evaluateChain(node);
        case NodeKind::Comparison:
            return evaluateComparison(node);
        }
        return {};
    }

    Value evaluateCall(const Node &node)
    {
        // The reference stays valid while the arguments run, since evaluating an expression never
        // changes the environment. Assigned names shadow functions, so after sin=2 a call of sin
        // fails here, before its arguments are evaluated.
        const Value &callee = lookUp(node.name);
        if (!callee.isFunction())
            fail(QStringLiteral("'%1'不是函数，不能调用").arg(QString::fromStdString(node.name)));
        const Function &function = *callee.function;  // table entries outlive the run
        Arguments arguments;
        arguments.reserve(node.operands.size());
        for (int operand : node.operands)
            arguments.push_back(evaluate(operand));
        return callFunction(function, arguments);
    }

    Value evaluateChain(const Node &node)
    {
        Value result = evaluate(node.operands[0]);
        for (std::size_t i = 0; i < node.ops.size(); ++i)
            result = counted(applyBinary(node.ops[i], result, evaluate(node.operands[i + 1])));
        return result;
    }

    // a < b < c: each operand once, stopping at the first false link.
    Value evaluateComparison(const Node &node)
    {
        Value left = evaluate(node.operands[0]);
        for (std::size_t i = 0; i < node.ops.size(); ++i) {
            Value right = evaluate(node.operands[i + 1]);
            // For 1<3<2 the link 1<3 holds, 3 becomes left, and 3<2 ends the chain with False.
            // Operands after a false link are not evaluated, so an unknown name there goes
            // unreported.
            if (!applyComparison(node.ops[i], left, right))
                return Value::fromTruth(false);
            left = std::move(right);
        }
        return Value::fromTruth(true);
    }

    const Program &program_;
    std::map<std::string, Value> environment_;  // x and the assigned names
    std::uint64_t work_ = 0;
};

} // namespace

EvalResult evaluate(const QString &program)
{
    EvalResult result;
    try {
        Program parsed;
        if (!parseProgram(program, parsed, result.description))
            return result;
        Runner runner(parsed);
        runner.run();
        result.values = runner.values();
        // Set last, so a failure in any earlier step leaves ok false and values empty, even when
        // some lines had already assigned names.
        result.ok = true;
    } catch (const RunFailure &failure) {
        result.description = failure.description;
    } catch (const std::bad_alloc &) {
        result.description = QStringLiteral("内存不足，无法计算公式");
    } catch (...) {
        result.description = QStringLiteral("公式无法计算");
    }
    return result;
}

} // namespace tabrix::formula
