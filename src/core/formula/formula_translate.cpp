#include "formula/formula_translate.h"

#include "errors.h"
#include "format.h"
#include "line_text.h"
#include "platform.h"
#include "formula/formula_eval.h"

#include <QStringView>
#include <QVector>

#include <exception>

namespace tabrix::formula {

namespace {

// The rewrites below scan the text by hand: they run for every formula of a
// workbook, and compiling and running patterns cost far more than the
// formulas themselves.
//
// A word is a run of letters, digits and underscores, letters of every
// script included (parameter names may be Chinese); characters outside the
// Basic Multilingual Plane count as one. A text that is not well-formed
// UTF-16 (a lone surrogate) is left without any rewrite of words, pairs or
// equalities.

bool isWellFormed(const QString &text)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isWordCodePoint(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// The code point that begins at `i` and how many UTF-16 units it takes; the
// text is well-formed.
char32_t codePointAt(const QString &text, int i, int *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool isWordAt(const QString &text, int i)
{
    int units = 0;
    return i < text.size() && isWordCodePoint(codePointAt(text, i, &units));
}

bool isWordBefore(const QString &text, int i)
{
    if (i <= 0)
        return false;
    const int start = i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate() ? i - 2 : i - 1;
    return isWordAt(text, start);
}

// End of the run of word characters that begins at `i` (`i` when none).
int wordRunEnd(const QString &text, int i)
{
    int units = 0;
    while (i < text.size() && isWordCodePoint(codePointAt(text, i, &units)))
        i += units;
    return i;
}

// "(word)" at `i`: the position after its ")", or -1.
int parenthesisedWordEnd(const QString &text, int i)
{
    if (i >= text.size() || text.at(i) != QLatin1Char('('))
        return -1;
    const int end = wordRunEnd(text, i + 1);
    if (end == i + 1 || end >= text.size() || text.at(end) != QLatin1Char(')'))
        return -1;
    return end + 1;
}

// "(a)@(b)" -> "((a)@(b))": the bitwise operators bind more loosely in the
// evaluator than in IDS formulas, so a parenthesised pair keeps its meaning.
// Pairs are found left to right without overlap.
QString wrapBitwisePairs(const QString &text, const QString &op)
{
    if (!text.contains(op) || !isWellFormed(text))
        return text;
    QString out;
    int copied = 0;
    for (int i = text.indexOf(QLatin1Char('(')); i >= 0; i = text.indexOf(QLatin1Char('('), i)) {
        const int left = parenthesisedWordEnd(text, i);
        const bool joined = left >= 0 && QStringView(text).mid(left).startsWith(op);
        const int right = joined ? parenthesisedWordEnd(text, left + int(op.size())) : -1;
        if (right < 0) {
            ++i;
            continue;
        }
        out += QStringView(text).mid(copied, i - copied);
        out += QLatin1Char('(');
        out += QStringView(text).mid(i, right - i);
        out += QLatin1Char(')');
        copied = right;
        i = right;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

bool isLowerHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Every whole word of lower-case hexadecimal digits ending in "h" ("0fh",
// "ah") becomes its "0x" form.
QString hexWordsToC(const QString &text)
{
    if (!text.contains(QLatin1Char('h')) || !isWellFormed(text))
        return text;
    QString out;
    int copied = 0;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        if (!isLowerHexDigit(text.at(i)) || isWordBefore(text, i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && isLowerHexDigit(text.at(end)))
            ++end;
        if (end < n && text.at(end) == QLatin1Char('h') && !isWordAt(text, end + 1)) {
            out += QStringView(text).mid(copied, i - copied);
            out += delete_last_h(text.mid(i, end + 1 - i));
            copied = end + 1;
        }
        // No word can begin inside the run of digits.
        i = end + 1;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

struct LiteralRewrite {
    const char *from;
    const char *to;
};

// Applied in this order; later entries see the results of earlier ones
// ("xor" becomes "^" only after "^" has become "**").
constexpr LiteralRewrite kLiteralRewrites[] = {
    {" ", ""},
    {"hex2dec", ""},
    {"ln", "log"},
    {"^", "**"},
    {"@", "&"},
    {"xor", "^"},
    {"(2)log", "log2"},
    {"(10)log", "log10"},
    {"ctg", "1/tan"},
    {"tg", "tan"},
    {"th", "tanh"},
};

constexpr const char *kBitwiseOperators[] = {"@", "xor", "|"};
constexpr const char *kDegreeFunctions[] = {"cos", "sin", "tan"};

// Every "=" that follows a character other than "<", ">" and "^" becomes
// "==", left to right without overlap ("a==b" -> "a===b").
QString doubledEqualities(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        out += c;
        const bool comparison = c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('^');
        if (!comparison && i + 1 < n && text.at(i + 1) == QLatin1Char('=')) {
            out += QLatin1String("==");
            ++i;
        }
    }
    return out;
}

// "y=x>=128:x-256#x<128:x" -> "\nif x>=128:\n    y=x-256\nif x<128:\n    y=x"
Translation piecewiseToIfLines(QString text)
{
    // The assignment head: ASCII letters (maybe none), then "=".
    int headEnd = 0;
    while (headEnd < text.size() && text.at(headEnd).unicode() < 128 && text.at(headEnd).isLetter())
        ++headEnd;
    if (!isWellFormed(text) || headEnd >= text.size() || text.at(headEnd) != QLatin1Char('='))
        return Translation::failed(QStringLiteral("分段公式没有以赋值（如'y='）开头，无法转换"));
    const QString head = text.left(headEnd + 1);

    text.replace(head, QStringLiteral("\nif "));
    text = doubledEqualities(text);
    text.replace(QLatin1Char('#'), QStringLiteral("\nif "));
    text.replace(QLatin1Char(':'), QStringLiteral(":\n    ") + head);
    return Translation::success(text);
}

} // namespace

QString delete_last_h(const QString &word)
{
    QString digits = word;
    if (digits.endsWith(QLatin1Char('h'), Qt::CaseInsensitive))
        digits.chop(1);
    return QStringLiteral("0x") + digits;
}

QString convert_degree_radian(const QString &text, const QString &function)
{
    QString out = text;
    const int nameLength = function.size();
    const bool isTangent = function == QLatin1String("tan");
    for (int at = out.indexOf(function); at >= 0; at = out.indexOf(function, at + nameLength)) {
        const int argumentStart = at + nameLength;
        if (isTangent && argumentStart < out.size() && out.at(argumentStart) == QLatin1Char('h'))
            continue; // tanh stays a plain call
        int opened = 0;
        int closed = 0;
        for (int i = argumentStart; i < out.size(); ++i) {
            const QChar c = out.at(i);
            if (c == QLatin1Char('('))
                ++opened;
            else if (c == QLatin1Char(')'))
                ++closed;
            else
                continue;
            if (opened == closed) {
                out.insert(i + 1, QLatin1String("*(pi/180))"));
                out.insert(argumentStart, QLatin1Char('('));
                break;
            }
        }
    }
    return out;
}

Translation format_formula(const QString &subFormula)
{
    QString text = subFormula.toLower();
    for (const char *op : kBitwiseOperators)
        text = wrapBitwisePairs(text, QString::fromLatin1(op));
    text = hexWordsToC(text);
    for (const LiteralRewrite &r : kLiteralRewrites)
        text.replace(QString::fromLatin1(r.from), QString::fromLatin1(r.to));
    for (const char *function : kDegreeFunctions)
        text = convert_degree_radian(text, QString::fromLatin1(function));
    if (!text.contains(QLatin1Char('#')))
        return Translation::success(text);
    return piecewiseToIfLines(text);
}

Translation full_formula(ReportSink &sink, const QString &formula)
{
    const QString lower = formula.toLower();
    if (!lower.contains(QLatin1Char('x')))
        sink.line(QStringLiteral("公式中不含自变量x"));
    const bool bothLogForms = lower.contains(QLatin1String("(2)log"))
                              && lower.contains(QLatin1String("(10)log"));
    // The formula is escaped like every quoted value: a "<" of a condition
    // would otherwise swallow the rest of the line in the rich-text pane.
    if (lower.contains(QLatin1String("log")) && !bothLogForms)
        sink.line(line_text(u"公式'%1'中出现'log'，请确认是否为'ln', '(2)log'或'(10)log'").arg(formula));

    QStringList lines;
    for (const QString &sub : formula.split(QLatin1Char(';'))) {
        const Translation t = format_formula(sub);
        if (!t.ok)
            return t;
        lines << t.program;
    }
    return Translation::success(lines.join(QLatin1Char('\n')));
}

FormulaOutcome idsFormula(ReportSink &sink, const QString &formula)
{
    try {
        const Translation translation = full_formula(sink, formula);
        if (!translation.ok)
            return {false, translation.failure};
        const EvalResult result = evaluate(translation.program);
        if (!result.ok)
            return {false, result.description};
        return {true, {}};
    } catch (const Failure &f) {
        return {false, f.description()};
    } catch (const std::exception &e) {
        return {false, QStringLiteral("公式处理时出现内部错误：%1").arg(platform::system_text(e.what()))};
    } catch (...) {
        return {false, QStringLiteral("公式处理时出现未知的内部错误")};
    }
}

QString where_error(const QString &formula)
{
    QString hints;
    int left = 0;
    int right = 0;
    int position = 0;
    for (const uint c : formula.toUcs4()) {
        ++position;
        if (c == U'（')
            hints += QStringLiteral("第%1个字符是中文小括号'（'；").arg(position);
        else if (c == U'）')
            hints += QStringLiteral("第%1个字符是中文小括号'）'；").arg(position);
        else if (c == U'(')
            ++left;
        else if (c == U')')
            ++right;
    }
    if (left != right)
        hints += QStringLiteral("公式中左小括号'('有%1个，而右小括号')'却有%2个").arg(left).arg(right);
    return hints;
}

} // namespace tabrix::formula
