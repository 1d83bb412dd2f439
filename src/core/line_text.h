#pragma once
// The one way a value gets into a report line.
//
// A line is a fixed template with the placeholders %1, %2, ... and the
// values put into them in that order. Every text value is escaped with
// `html_lt_gt` on the way in, so a "<" of a cell text shows in the pane
// instead of opening markup that swallows the rest of the line. Only the
// program's own rich text goes in as it stands, and it has to say so
// (`Markup`). Escaping is idempotent ("&lt;" holds no "<"), so a value that
// was escaped before is not escaped twice.
//
// All values are put in at once: a value that itself holds "%1" stays as it
// is, unlike chained QString::arg calls.
//
// A template whose placeholders do not match the values given (one left
// unfilled, a value too many) is a fault of the program: making the text
// fails with a Failure that ends the run, never an empty or partial line.
#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tabrix {

// Escapes "<" and ">" so a value survives the rich-text pane; nothing else
// changes (an "&" is left alone).
QString html_lt_gt(const QString &text);

// Rich text of the program's own (tags, a line already made of escaped
// values) that goes into a line as it stands.
struct Markup {
    QString text;
};

class LineText {
public:
    explicit LineText(QString pattern) : pattern_(std::move(pattern)) {}
    explicit LineText(const char16_t *pattern) : pattern_(QString::fromUtf16(pattern)) {}

    // The next values, in the order of their placeholders.
    template <typename... Values>
    LineText &arg(const Values &...values)
    {
        (add(values), ...);
        return *this;
    }

    // The finished line; throws Failure when placeholders and values do not
    // match.
    QString text() const;
    operator QString() const { return text(); }

private:
    void add(const QString &text);
    void add(QStringView text) { add(text.toString()); }
    void add(QLatin1String text) { add(QString(text)); }
    void add(const char16_t *text) { add(QString::fromUtf16(text)); }
    void add(QChar c) { add(QString(c)); }
    void add(const Markup &markup) { values_.push_back(markup.text); }
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>)
    void add(T number)
    {
        values_.push_back(QString::number(number));
    }

    QString pattern_;
    std::vector<QString> values_;
};

// A line made of a finished piece and a template: "prefix + line_text(...)".
inline QString operator+(const QString &made, const LineText &more)
{
    return made + more.text();
}

// Shorthand for the usual case: `line_text(u"sheet%1的'%2'为空").arg(n, cell)`.
inline LineText line_text(const char16_t *pattern)
{
    return LineText(pattern);
}

// The same template for tables of lines that name their values instead of
// numbering them ("参数代号'{code}'的起始位'{start_bit}'应该为'/'"): every
// "{name}" gets `valueOf(name)`, escaped like any value, in one pass (a value
// holding "{x}" stays as it is). A name without a value is a fault of the
// program and fails, as a numbered placeholder without one does.
using NamedValue = std::function<std::optional<QString>(QStringView name)>;
QString named_line_text(QStringView pattern, const NamedValue &valueOf);

} // namespace tabrix
