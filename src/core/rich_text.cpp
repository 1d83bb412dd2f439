#include "rich_text.h"

#include "platform.h"

#include <QHash>
#include <optional>
#include <vector>

namespace tabrix::cli {

namespace {

struct Rgb {
    int r, g, b;
};

// The colour names that report lines use.
const QHash<QString, Rgb> &namedColours()
{
    static const QHash<QString, Rgb> colours{
        {"red", {255, 0, 0}},       {"orange", {255, 165, 0}}, {"blue", {0, 0, 255}},
        {"salmon", {250, 128, 114}}, {"purple", {128, 0, 128}}, {"tomato", {255, 99, 71}},
        {"magenta", {255, 0, 255}},  {"black", {0, 0, 0}},
    };
    return colours;
}

std::optional<Rgb> parseColour(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v.startsWith(QLatin1Char('#')) && v.size() == 7) {
        bool ok = false;
        const uint rgb = v.mid(1).toUInt(&ok, 16);
        if (ok)
            return Rgb{int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff)};
        return std::nullopt;
    }
    const auto it = namedColours().find(v);
    if (it == namedColours().end())
        return std::nullopt;
    return *it;
}

// A tag's name and attributes: `font color=red size=5`, `a href="x"`.
struct Tag {
    QString name; // lower case, "/font" for a closing tag
    QHash<QString, QString> attributes;
};

Tag parseTag(const QString &inside)
{
    Tag tag;
    int i = 0;
    const int n = inside.size();
    auto skipBlanks = [&] {
        while (i < n && inside[i].isSpace())
            ++i;
    };
    skipBlanks();
    while (i < n && !inside[i].isSpace() && inside[i] != QLatin1Char('='))
        tag.name += inside[i++].toLower();
    while (i < n) {
        skipBlanks();
        QString key;
        while (i < n && !inside[i].isSpace() && inside[i] != QLatin1Char('='))
            key += inside[i++].toLower();
        skipBlanks();
        QString value;
        if (i < n && inside[i] == QLatin1Char('=')) {
            ++i;
            skipBlanks();
            if (i < n && (inside[i] == QLatin1Char('"') || inside[i] == QLatin1Char('\''))) {
                const QChar quote = inside[i++];
                while (i < n && inside[i] != quote)
                    value += inside[i++];
                ++i;
            } else {
                while (i < n && !inside[i].isSpace())
                    value += inside[i++];
            }
        }
        if (!key.isEmpty())
            tag.attributes.insert(key, value);
        else if (i < n && value.isEmpty())
            ++i; // a stray character; move on
    }
    if (tag.name.endsWith(QLatin1Char('/')))
        tag.name.chop(1);
    return tag;
}

std::optional<QString> decodeEntity(const QString &name)
{
    static const QHash<QString, QString> entities{
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", QString(QChar(0xa0))},
    };
    if (const auto it = entities.find(name); it != entities.end())
        return *it;
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff))
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
    }
    return std::nullopt;
}

bool isTerminalControl(char16_t u)
{
    return (u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7f && u <= 0x9f);
}

QString hexEscape(const char *prefix, char16_t u, int digits)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(uint(u), digits, 16, QLatin1Char('0'));
}

// Whether `escaped` would change the code unit `u`: every surrogate (lone
// ones and the halves of a pair alike, to be told apart by the caller), and
// with `controls` every control character.
bool mayNeedEscape(char16_t u, bool controls)
{
    return QChar::isSurrogate(u) || (controls && isTerminalControl(u));
}

// Appends `u`, a code unit that is not half of a surrogate pair, as
// `escaped` writes it.
void appendEscaped(QString &out, char16_t u, bool controls)
{
    if (const int byte = platform::escaped_file_name_byte(u); byte >= 0) {
        // A byte of a file name that is no UTF-8.
        out += hexEscape("\\x", char16_t(byte), 2);
    } else if (QChar::isSurrogate(u)) {
        out += hexEscape("\\u", u, 4);
    } else if (controls && isTerminalControl(u)) {
        out += hexEscape("\\x", u, 2);
    } else {
        out += QChar(u);
    }
}

// Shared by both escapings: `controls` also turns control characters into
// escapes, lone surrogates always are. Most texts have nothing to escape
// and are handed back as they are, without a copy.
QString escaped(const QString &text, bool controls)
{
    const int n = text.size();
    int i = 0;
    while (i < n && !mayNeedEscape(text[i].unicode(), controls))
        ++i;
    if (i == n)
        return text;
    QString out;
    out.reserve(n);
    out.append(text.constData(), i);
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
        } else {
            appendEscaped(out, u, controls);
        }
    }
    return out;
}

class Renderer {
public:
    Renderer(bool ansi, Controls controls) : ansi_(ansi), controls_(controls) {}

    QString render(const QString &text)
    {
        const int n = text.size();
        out_.reserve(n);
        for (int i = 0; i < n;) {
            const QChar c = text[i];
            if (c == QLatin1Char('<')) {
                const int close = text.indexOf(QLatin1Char('>'), i + 1);
                if (close < 0)
                    break; // an unclosed "<" swallows the rest of the write
                applyTag(parseTag(text.mid(i + 1, close - i - 1)));
                i = close + 1;
            } else if (c == QLatin1Char('&')) {
                const int semi = text.indexOf(QLatin1Char(';'), i + 1);
                const std::optional<QString> decoded =
                    semi > i + 1 && semi - i <= 10 ? decodeEntity(text.mid(i + 1, semi - i - 1)) : std::nullopt;
                if (decoded) {
                    visible(decoded->at(0) == QChar(0xa0) ? QStringLiteral(" ") : *decoded);
                    i = semi + 1;
                } else {
                    visible(c);
                    ++i;
                }
            } else if (c.isSpace() && c != QChar(0xa0)) {
                pendingSpace_ = lineHasText_;
                ++i;
            } else if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
                visible(text.mid(i, 2)); // one character: its halves stay together
                i += 2;
            } else if (plain(c)) {
                int end = i + 1;
                while (end < n && plain(text[end]))
                    ++end;
                visible(text.constData() + i, end - i);
                i = end;
            } else {
                visible(c);
                ++i;
            }
        }
        if (ansi_ && !styles_.empty())
            out_ += QLatin1String("\x1b[0m");
        return out_;
    }

private:
    struct Style {
        std::optional<Rgb> colour;
        bool bold = false;
    };

    // A character shown as it is: no markup, entity, white space, surrogate
    // or (when shown as escapes) control character.
    bool plain(QChar c) const
    {
        const char16_t u = c.unicode();
        return u != u'<' && u != u'&' && !(c.isSpace() && u != 0xa0)
               && !mayNeedEscape(u, controls_ == Controls::Show);
    }

    // A run of plain characters: the bulk of every write, appended at once.
    void visible(const QChar *run, int size)
    {
        if (pendingSpace_)
            out_ += QLatin1Char(' ');
        pendingSpace_ = false;
        out_.append(run, size);
        lineHasText_ = true;
    }

    // One code unit that is not half of a surrogate pair, appended without a
    // string of its own.
    void visible(QChar c)
    {
        if (pendingSpace_)
            out_ += QLatin1Char(' ');
        pendingSpace_ = false;
        if (controls_ == Controls::Show)
            appendEscaped(out_, c.unicode(), true);
        else
            out_ += c;
        lineHasText_ = true;
    }

    void visible(const QString &s)
    {
        if (pendingSpace_)
            out_ += QLatin1Char(' ');
        pendingSpace_ = false;
        out_ += controls_ == Controls::Show ? showControls(s) : s;
        lineHasText_ = true;
    }

    void applyTag(const Tag &tag)
    {
        if (tag.name == QLatin1String("br")) {
            out_ += QLatin1Char('\n');
            pendingSpace_ = false;
            lineHasText_ = false;
        } else if (tag.name == QLatin1String("font")) {
            Style s;
            s.colour = parseColour(tag.attributes.value(QStringLiteral("color")));
            s.bold = tag.attributes.value(QStringLiteral("size")).toInt() >= 5;
            styles_.push_back(s);
            emitStyle();
        } else if (tag.name == QLatin1String("/font")) {
            if (!styles_.empty())
                styles_.pop_back();
            emitStyle();
        } else if (tag.name == QLatin1String("a")) {
            links_.push_back(tag.attributes.value(QStringLiteral("href")));
        } else if (tag.name == QLatin1String("/a")) {
            if (!links_.empty()) {
                visible(QStringLiteral(" (%1)").arg(links_.back()));
                links_.pop_back();
            }
        }
        // Any other tag is dropped, as the pane drops it.
    }

    void emitStyle()
    {
        if (!ansi_)
            return;
        std::optional<Rgb> colour;
        bool bold = false;
        for (const Style &s : styles_) {
            if (s.colour)
                colour = s.colour;
            bold = bold || s.bold;
        }
        out_ += QLatin1String("\x1b[0m");
        if (bold)
            out_ += QLatin1String("\x1b[1m");
        if (colour)
            out_ += QStringLiteral("\x1b[38;2;%1;%2;%3m").arg(colour->r).arg(colour->g).arg(colour->b);
    }

    bool ansi_;
    Controls controls_;
    QString out_;
    bool pendingSpace_ = false;
    bool lineHasText_ = false;
    std::vector<Style> styles_;
    std::vector<QString> links_;
};

} // namespace

QString renderWrite(const QString &text, bool ansi, Controls controls)
{
    return Renderer(ansi, controls).render(text);
}

QString showControls(const QString &text)
{
    return escaped(text, true);
}

QString showLoneSurrogates(const QString &text)
{
    return escaped(text, false);
}

void LineWrites::add(const QString &write)
{
    // The pane shows every write on a line of its own.
    if (writes++ > 0)
        text += QLatin1Char('\n');
    markup += write;
    text += renderWrite(write, false);
}

} // namespace tabrix::cli
