/*
 * Parses a whole program line by line into Line records and a shared pool of nodes. Each line is
 * classified by its indentation and its if prefix, split into tokens, and handed to a recursive
 * descent parser with one method per precedence level. Nodes refer to their operands by index in
 * the pool, and operands are added before the node that uses them. Problems inside a line travel
 * as SyntaxProblem up to parseProgram, which turns the first one into a description with line
 * number and quoted text and stops.
 */
#include "formula/eval_parser.h"

#include "formula/eval_lexer.h"

#include <QStringList>

#include <array>
#include <utility>

namespace tabrix::formula::eval {

namespace {

// Pairs a symbol's text with its operator. The same text can mean different operators in different
// tables, such as "-" in a sum and as a sign, so the table in use decides.
struct SymbolOp {
    const char *symbol;
    Op op;
};

// Left-associative binary levels, loosest first; comparisons are looser still
// and "**" and the signs are tighter.
const std::array<std::vector<SymbolOp>, 6> kBinaryLevels = {{
    {{"|", Op::BitOr}},
    {{"^", Op::BitXor}},
    {{"&", Op::BitAnd}},
    {{"<<", Op::ShiftLeft}, {">>", Op::ShiftRight}},
    {{"+", Op::Add}, {"-", Op::Subtract}},
    {{"*", Op::Multiply}, {"/", Op::Divide}, {"//", Op::FloorDivide}, {"%", Op::Modulo}},
}};

const std::vector<SymbolOp> kComparisons = {
    {"<", Op::Less}, {"<=", Op::LessEqual}, {">", Op::Greater},
    {">=", Op::GreaterEqual}, {"==", Op::Equal}, {"!=", Op::NotEqual},
};

const std::vector<SymbolOp> kSigns = {{"+", Op::Plus}, {"-", Op::Minus}, {"~", Op::Invert}};

// The lexer has no keywords and delivers "if" as an ordinary name, so the places that accept a
// name must exclude it themselves.
const char *const kIfKeyword = "if";

// The End token is tested first because it has no text to quote.
[[noreturn]] void failAt(const Token &token)
{
    if (token.type == Token::Type::End)
        throw SyntaxProblem{QStringLiteral("不完整，末尾缺少运算对象")};
    if (token.is(")"))
        throw SyntaxProblem{QStringLiteral("中第%1个字符处的')'没有对应的左括号").arg(token.column)};
    throw SyntaxProblem{QStringLiteral("中第%1个字符处的'%2'不符合语法").arg(token.column).arg(token.text)};
}

// Parses the tokens of one expression into nodes of `program`.
class ExpressionParser {
public:
    // Keeps references to the tokens and the program, so both must outlive the parser. The tokens
    // must end with End: the position moves only past tokens that were recognised, never past End,
    // and so stays within the list.
    ExpressionParser(const std::vector<Token> &tokens, std::size_t first, Program &program)
        : tokens_(tokens), pos_(first), program_(program) {}

    // One expression; the caller checks what follows it (current()).
    int parseExpression() { return parseComparison(); }

    const Token &current() const { return tokens_[pos_]; }

private:
    // Counts one level of recursion for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(int &depth) : depth_(depth)
        {
            // Throws before counting. The destructor does not run for an object whose constructor
            // threw, so counting first would leave the depth one too high.
            if (depth_ >= kMaxNesting)
                throw SyntaxProblem{QStringLiteral("中括号、正负号或乘方嵌套超过%1层").arg(kMaxNesting)};
            ++depth_;
        }
        ~Nesting() { --depth_; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        int &depth_;
    };

    // Steps over the current token only if it is in the table; otherwise nothing changes and the
    // caller can try something else. The result points into the table and stays valid while the
    // table lives.
    const Op *match(const std::vector<SymbolOp> &table)
    {
        for (const SymbolOp &entry : table) {
            if (current().is(entry.symbol)) {
                ++pos_;
                return &entry.op;
            }
        }
        return nullptr;
    }

    void expect(const char *symbol)
    {
        if (current().is(symbol)) {
            ++pos_;
            return;
        }
        if (current().type == Token::Type::End)
            throw SyntaxProblem{QStringLiteral("不完整，缺少右括号')'")};
        failAt(current());
    }

    // Returns the index and not a pointer, since the vector may move its nodes when it grows. For
    // the same reason callers build a node locally and add it once its operands are parsed.
    int add(Node node)
    {
        program_.nodes.push_back(std::move(node));
        return static_cast<int>(program_.nodes.size()) - 1;
    }

    // a op b op c ... as one node, so long chains need no deep recursion.
    int parseChain(NodeKind kind, const std::vector<SymbolOp> &ops, int (ExpressionParser::*operand)())
    {
        // With no operator after the first operand, that operand's index is passed through, so a
        // plain number does not collect a wrapper node at each level.
        const int first = (this->*operand)();
        const Op *op = match(ops);
        if (!op)
            return first;
        Node node;
        node.kind = kind;
        node.operands.push_back(first);
        // There is one operand more than operators, and ops[i] stands between operands[i] and
        // operands[i+1]: "1+2-3" gives three operands and the operators + and -. A comparison such
        // as a<b<c likewise keeps its links in one node.
        while (op) {
            node.ops.push_back(*op);
            node.operands.push_back((this->*operand)());
            op = match(ops);
        }
        return add(std::move(node));
    }

    int parseComparison() { return parseChain(NodeKind::Comparison, kComparisons, &ExpressionParser::parseBitOr); }
    // From here to parseTerm, each level names the next tighter one as its operand, and the index
    // must match that level's row in kBinaryLevels. Changing the order of the rows or of these
    // calls changes precedence.
    int parseBitOr() { return parseChain(NodeKind::Chain, kBinaryLevels[0], &ExpressionParser::parseBitXor); }
    int parseBitXor() { return parseChain(NodeKind::Chain, kBinaryLevels[1], &ExpressionParser::parseBitAnd); }
    int parseBitAnd() { return parseChain(NodeKind::Chain, kBinaryLevels[2], &ExpressionParser::parseShift); }
    int parseShift() { return parseChain(NodeKind::Chain, kBinaryLevels[3], &ExpressionParser::parseSum); }
    int parseSum() { return parseChain(NodeKind::Chain, kBinaryLevels[4], &ExpressionParser::parseTerm); }
    int parseTerm() { return parseChain(NodeKind::Chain, kBinaryLevels[5], &ExpressionParser::parseUnary); }

    // Signs bind looser than "**": -2**2 is -(2**2).
    int parseUnary()
    {
        const Op *sign = match(kSigns);
        if (!sign)
            return parsePower();
        const Nesting nesting(depth_);
        Node node;
        node.kind = NodeKind::Unary;
        node.op = *sign;
        node.operands.push_back(parseUnary());
        return add(std::move(node));
    }

    // "**" is right-associative and its exponent may carry signs: 2**-1.
    int parsePower()
    {
        const int base = parseAtom();
        if (!current().is("**"))
            return base;
        ++pos_;
        const Nesting nesting(depth_);
        Node node;
        node.kind = NodeKind::Power;
        // Taking the exponent through parseUnary gives both properties, as it leads back here:
        // 2**3**2 reads 3**2 as the exponent and means 2**9 = 512.
        node.operands = {base, parseUnary()};
        return add(std::move(node));
    }

    // Numbers, names, calls and parentheses. Whether a name or function exists, or the argument
    // count fits, is not checked at this stage.
    int parseAtom()
    {
        const Token &token = current();
        if (token.type == Token::Type::Number) {
            ++pos_;
            Node node;
            node.literal = token.number;
            return add(std::move(node));
        }
        if (token.type == Token::Type::Name && token.text != QLatin1String(kIfKeyword)) {
            ++pos_;
            Node node;
            node.name = token.text.toStdString();
            // Blanks leave no tokens, so "f (1)" is a call just like "f(1)".
            if (!current().is("(")) {
                node.kind = NodeKind::Name;
                return add(std::move(node));
            }
            ++pos_;
            node.kind = NodeKind::Call;
            const Nesting nesting(depth_);
            // An empty argument list is accepted here. After a comma an expression is required, so
            // "f(1,)" fails at the closing parenthesis.
            if (!current().is(")")) {
                node.operands.push_back(parseExpression());
                while (current().is(",")) {
                    ++pos_;
                    node.operands.push_back(parseExpression());
                }
            }
            expect(")");
            return add(std::move(node));
        }
        if (token.is("(")) {
            ++pos_;
            const Nesting nesting(depth_);
            const int inner = parseExpression();
            expect(")");
            // Parentheses leave no node of their own. They still separate chains: in (a<b)<c the
            // inner comparison is one operand of the outer one and not a link of its chain.
            return inner;
        }
        failAt(token);
    }

    const std::vector<Token> &tokens_;
    std::size_t pos_;
    Program &program_;
    int depth_ = 0;
};

// ---- lines ------------------------------------------------------------------------

const QString kIndent = QStringLiteral("    ");
// Includes the space, so a name that merely begins with these letters, such as "iffy", is not
// taken for a condition.
const QString kIfPrefix = QStringLiteral("if ");

bool isBlankLine(const QString &line)
{
    for (QChar c : line)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

bool startsWithBlank(QStringView text)
{
    return !text.isEmpty() && (text[0] == QLatin1Char(' ') || text[0] == QLatin1Char('\t'));
}

// The text is what stands between the if prefix and the final colon, and it must be one complete
// expression. The front token exists even for empty text, because End is always added.
int parseCondition(QStringView text, int firstColumn, Program &program)
{
    const std::vector<Token> tokens = tokenize(text, firstColumn);
    if (tokens.front().type == Token::Type::End)
        throw SyntaxProblem{QStringLiteral("中if后面缺少条件")};
    ExpressionParser parser(tokens, 0, program);
    const int root = parser.parseExpression();
    if (parser.current().type != Token::Type::End)
        failAt(parser.current());
    return root;
}

// An assignment "name=expression" or a bare expression.
void parseStatement(QStringView text, int firstColumn, Program &program, Line &line)
{
    const std::vector<Token> tokens = tokenize(text, firstColumn);
    // The shortest assignment shape is a name, "=" and End, three tokens, so "x=" is recognised
    // here and gets the message about a missing expression. "x==1" does not match, since the lexer
    // reads "==" as one symbol.
    const bool assignment = tokens.size() > 2 && tokens[0].type == Token::Type::Name && tokens[1].is("=");
    if (assignment) {
        if (tokens[0].text == QLatin1String(kIfKeyword))
            failAt(tokens[0]);
        if (tokens[2].type == Token::Type::End)
            throw SyntaxProblem{QStringLiteral("中赋值号'='后面缺少表达式")};
        line.target = tokens[0].text.toStdString();
    }
    ExpressionParser parser(tokens, assignment ? 2 : 0, program);
    line.expression = parser.parseExpression();
    const Token &rest = parser.current();
    // Reached by lines such as "x+1=2". A second "=" in "x=y=1" goes to the general message below.
    if (rest.is("=") && !assignment)
        throw SyntaxProblem{QStringLiteral("中第%1个字符处的赋值号'='左边只能是一个名称").arg(rest.column)};
    if (rest.type != Token::Type::End)
        failAt(rest);
}

// The line as quoted in a description, shortened when long.
QString quotedLine(const QString &line)
{
    constexpr qsizetype kQuotedLength = 40;
    if (line.size() <= kQuotedLength)
        return line;
    return line.left(kQuotedLength) + QStringLiteral("…");
}

QString syntaxDescription(int lineNumber, const QString &line, const QString &reason)
{
    // The quoted line and the reason are filled in by one call with two arguments. In separate
    // calls, a formula containing "a%3" would have its "%3" taken for the place of the reason.
    return QStringLiteral("语法错误：第%1行'%2'%3").arg(lineNumber).arg(quotedLine(line), reason);
}

Line parseLine(const QString &text, bool followsIf, Program &program)
{
    Line line;
    // Tested before the indentation, so a line of spaces alone gives an empty Line and not a
    // statement without content.
    if (isBlankLine(text))
        return line;
    if (text.startsWith(kIndent)) {
        if (!followsIf)
            throw SyntaxProblem{QStringLiteral("是缩进的语句行，但前面不是if行")};
        const QStringView statement = QStringView(text).mid(kIndent.size());
        if (startsWithBlank(statement))
            throw SyntaxProblem{QStringLiteral("的缩进不正确，应为4个空格")};
        line.kind = LineKind::Body;
        // Columns count from the start of the whole line, so the first character after the indent
        // is column 5.
        parseStatement(statement, static_cast<int>(kIndent.size()) + 1, program, line);
        return line;
    }
    if (startsWithBlank(text))
        throw SyntaxProblem{QStringLiteral("的缩进不正确")};
    // A line that has the prefix but no colon as its last character, even through a trailing
    // blank, is parsed as a statement and fails there.
    if (text.startsWith(kIfPrefix) && text.endsWith(QLatin1Char(':'))) {
        line.kind = LineKind::If;
        // The prefix ends with a space and the last character is a colon, so they cannot overlap
        // and the length is at least 0; "if :" gives an empty condition.
        const QStringView condition = QStringView(text).mid(kIfPrefix.size(), text.size() - kIfPrefix.size() - 1);
        line.expression = parseCondition(condition, static_cast<int>(kIfPrefix.size()) + 1, program);
        return line;
    }
    line.kind = LineKind::Statement;
    parseStatement(text, 1, program, line);
    return line;
}

bool isBodyShaped(const QString &line) { return line.startsWith(kIndent) && !isBlankLine(line); }

} // namespace

// Expects an empty program, since an iteration adds one Line and so keeps lines and text lines at
// equal indexes. On failure the program holds what was parsed up to that point, and description is
// set; on success description is left alone.
bool parseProgram(const QString &text, Program &program, QString &description)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the carriage return of Windows line ends. It would otherwise hide the colon that must
    // end an if line.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    for (int i = 0; i < lines.size(); ++i) {
        // An if takes exactly one body line: after that line the last kind is Body, so a second
        // indented line is refused by parseLine.
        const bool followsIf = i > 0 && program.lines.back().kind == LineKind::If;
        if (followsIf && !isBodyShaped(lines[i])) {
            // The if line is to blame, not the current one. Counted from 1, the previous line has
            // the number i.
            description = syntaxDescription(i, lines[i - 1], QStringLiteral("后面缺少语句行"));
            return false;
        }
        try {
            program.lines.push_back(parseLine(lines[i], followsIf, program));
        } catch (const SyntaxProblem &problem) {
            description = syntaxDescription(i + 1, lines[i], problem.reason);
            return false;
        }
    }
    // The loop notices a missing body only when it reaches the following line, so an if on the
    // last line needs its own test.
    if (!program.lines.empty() && program.lines.back().kind == LineKind::If) {
        description = syntaxDescription(static_cast<int>(lines.size()), lines.back(),
                                        QStringLiteral("后面缺少语句行"));
        return false;
    }
    return true;
}

} // namespace tabrix::formula::eval
