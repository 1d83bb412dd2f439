/*
 * Decides from a format's index or its code text whether a cell shows a date or time. For a code,
 * one pass steps over the parts that are shown literally and counts date letters against digit
 * placeholders.
 */
#include "number_formats.h"

namespace tabrix::xls {

bool isBuiltinDateFormat(int index)
{
    return (index >= 14 && index <= 22) || (index >= 27 && index <= 36) || (index >= 45 && index <= 47)
        || (index >= 50 && index <= 58) || (index >= 71 && index <= 81);
}

namespace {

bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'y': case 'm': case 'd': case 'h': case 's':
        return true;
    default:
        return false;
    }
}

bool isDigitPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

// [h], [hh], [mm], [ss], ...: one date letter repeated.
bool isElapsedTime(QStringView inside)
{
    if (inside.isEmpty())
        return false;
    const QChar first = inside.front().toLower();
    if (first != u'h' && first != u'm' && first != u's')
        return false;
    for (QChar c : inside)
        if (c.toLower() != first)
            return false;
    return true;
}

} // namespace

bool isDateFormatString(const QString &format)
{
    int dateLetters = 0;
    int digitPlaceholders = 0;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c == u'"') {
            const int close = int(format.indexOf(u'"', i + 1));
            // Without a closing quote the rest of the code counts as quoted, and setting i to n
            // ends the loop.
            i = close < 0 ? n : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown, padded or repeated as it is
        } else if (c == u'[') {
            const int close = int(format.indexOf(u']', i + 1));
            const int end = close < 0 ? n : close;
            // In [h]:mm:ss the section adds one and the four letters after it make five, whereas
            // [Red] adds nothing.
            if (isElapsedTime(QStringView(format).mid(i + 1, end - i - 1)))
                ++dateLetters;
            i = end;
        } else if (isDateLetter(c)) {
            ++dateLetters;
        } else if (isDigitPlaceholder(c)) {
            ++digitPlaceholders;
        }
    }
    // The comparison is strict: mm:ss.0 gives 4 against 1 and is a date, while a code with neither
    // kind gives 0 against 0 and is not.
    return dateLetters > digitPlaceholders;
}

} // namespace tabrix::xls
