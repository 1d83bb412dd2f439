/*
 * Turns UTF-16 text into a quoted JSON string by walking its code units once and appending to what
 * the output already holds. Short escapes are tried first, then surrogate pairs, then numeric
 * escapes, then plain UTF-8.
 */
#include "json_text.h"

#include <cstdio>

namespace tabrix {

// Picks the length by range and puts six bits into each trailing byte: U+4E2D becomes E4 B8 AD.
// The caller must keep lone surrogates out.
static void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void appendJsonString(std::string &out, const QString &s)
{
    out += '"';
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        switch (u) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the text.
        if (QChar::isHighSurrogate(u) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(u, p[i + 1].unicode()));
            ++i;
        } else if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || QChar::isSurrogate(u)) {
            // Control characters (DEL and C1 too, which a terminal showing
            // the output could act on), and lone surrogates that have no
            // UTF-8 form.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(u));
            out += esc;
        } else {
            appendUtf8(out, u);
        }
    }
    out += '"';
}

} // namespace tabrix
