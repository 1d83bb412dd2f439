/*
 * Fills report-line patterns with values, by number ("%1") or by name ("{name}"). The pattern's
 * own markup passes through, while "<" and ">" in values are escaped so that they show as text.
 * Both fillers go through the pattern once and never rescan what they inserted, so a value holding
 * "%2" or "{a}" stays literal. A placeholder without a value throws Failure.
 */
#include "line_text.h"

#include "errors.h"

namespace tabrix {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The placeholder at `i` ("%" and one or two digits, 1 to 99) and its
// length; 0 when there is none.
int placeholderAt(const QString &pattern, int i, int &length)
{
    if (pattern[i] != QLatin1Char('%') || i + 1 >= pattern.size() || !isAsciiDigit(pattern[i + 1]))
        return 0;
    int number = pattern[i + 1].digitValue();
    length = 2;
    // At most two digits count: "%123" is placeholder 12 followed by the text "3". "%0" gives 0,
    // so the caller copies it as plain text.
    if (i + 2 < pattern.size() && isAsciiDigit(pattern[i + 2])) {
        number = number * 10 + pattern[i + 2].digitValue();
        length = 3;
    }
    return number;
}

[[noreturn]] void failTemplate(const QString &pattern, const QString &what)
{
    // One arg() call fills both, so a "%2" inside the quoted pattern is not replaced.
    throw Failure(QStringLiteral("程序内部错误：报告行模板'%1'%2").arg(html_lt_gt(pattern), what));
}

} // namespace

QString html_lt_gt(const QString &text)
{
    // Most texts hold neither: they are handed back shared, not copied.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>')))
        return text;
    QString out = text;
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

void LineText::add(const QString &text)
{
    // Escaped on entry, so text() must insert it as it stands.
    values_.push_back(html_lt_gt(text));
}

QString LineText::text() const
{
    std::vector<bool> used(values_.size(), false);
    QString out;
    out.reserve(pattern_.size() + 32 * int(values_.size()));
    int i = 0;
    while (i < pattern_.size()) {
        int length = 0;
        const int number = placeholderAt(pattern_, i, length);
        if (number == 0) {
            out += pattern_[i++];
            continue;
        }
        if (std::size_t(number) > values_.size())
            failTemplate(pattern_, QStringLiteral("中的占位符%%1没有填入值").arg(number));
        out += values_[std::size_t(number - 1)];
        used[std::size_t(number - 1)] = true;
        i += length;
    }
    // Values left over fail too: "%1" with two values stops at k = 1 and reports "%2". Repeating a
    // placeholder is allowed.
    for (std::size_t k = 0; k < used.size(); ++k)
        if (!used[k])
            failTemplate(pattern_, QStringLiteral("没有占位符%%1，第%1个值无处填入").arg(k + 1));
    return out;
}

QString named_line_text(QStringView pattern, const NamedValue &valueOf)
{
    QString out;
    out.reserve(pattern.size() + 64);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', i);
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(u'}', open);
        // Without a complete "{...}" ahead, the rest is literal, a lone "{" included.
        if (close < 0) {
            out += pattern.mid(i);
            break;
        }
        out += pattern.mid(i, open - i);
        const QStringView name = pattern.mid(open + 1, close - open - 1);
        const std::optional<QString> value = valueOf(name);
        if (!value)
            throw Failure(line_text(u"程序内部错误：报告行中的占位符'{%1}'没有填入值").arg(name));
        out += html_lt_gt(*value);
        i = close + 1;
    }
    return out;
}

} // namespace tabrix
