#include "formula/formula_translate.h"

#include "errors.h"
#include "format.h"
#include "formula/formula_eval.h"

#include <QRegularExpression>
#include <QVector>

#include <exception>
#include <functional>

namespace tabrix::formula {

namespace {

// A word is a run of letters, digits and underscores, letters of every
// script included (parameter names may be Chinese).
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// Replaces every match of `re` (left to right, without overlap) by what
// `replacement` makes of the matched text.
QString replaceMatches(const QString &text, const QRegularExpression &re,
                       const std::function<QString(const QString &)> &replacement)
{
    QString out;
    int copied = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(copied, m.capturedStart() - copied);
        out += replacement(m.captured());
        copied = m.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

// "(a)@(b)" -> "((a)@(b))": the bitwise operators bind more loosely in the
// evaluator than in IDS formulas, so a parenthesised pair keeps its meaning.
QString wrapBitwisePairs(const QString &text, const QString &op)
{
    const QRegularExpression pair(QStringLiteral("\\(\\w+\\)") + QRegularExpression::escape(op)
                                      + QStringLiteral("\\(\\w+\\)"),
                                  kUnicode);
    return replaceMatches(text, pair, [](const QString &m) { return "(" + m + ")"; });
}

QString hexWordsToC(const QString &text)
{
    static const QRegularExpression hexWord(QStringLiteral("(?<!\\w)[0-9a-f]+h(?!\\w)"), kUnicode);
    return replaceMatches(text, hexWord, delete_last_h);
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

// "y=x>=128:x-256#x<128:x" -> "\nif x>=128:\n    y=x-256\nif x<128:\n    y=x"
Translation piecewiseToIfLines(QString text)
{
    static const QRegularExpression headPattern(QStringLiteral("^[A-Za-z]*="));
    const QRegularExpressionMatch headMatch = headPattern.match(text);
    if (!headMatch.hasMatch())
        return Translation::failed(QStringLiteral("分段公式没有以赋值（如'y='）开头，无法转换"));
    const QString head = headMatch.captured();

    static const QRegularExpression equality(QStringLiteral("([^<>^])="));
    text.replace(head, QStringLiteral("\nif "));
    text.replace(equality, QStringLiteral("\\1=="));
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
        sink.line(QStringLiteral("公式'%1'中出现'log'，请确认是否为'ln', '(2)log'或'(10)log'")
                      .arg(html_lt_gt(formula)));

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
        return {false, QStringLiteral("公式处理时出现内部错误：%1").arg(QString::fromLocal8Bit(e.what()))};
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
