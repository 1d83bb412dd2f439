/*
 * Parses the release file and compares dotted version numbers as text, so that a part of any
 * length is compared without overflow. versionParts does the checking and normalising that both
 * isNewerVersion and isVersionNumber rely on. parseMetaInfo does not check that its first line is
 * a version; isVersionNumber answers that separately.
 */
#include "release_info.h"

#include <QStringList>
#include <QTextCodec>
#include <algorithm>

namespace tabrix::update {

namespace {

// The parts of a dotted number, leading zeros removed; nullopt when the text
// is not one.
std::optional<QStringList> versionParts(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    QStringList numbers;
    for (const QString &part : parts) {
        // split() keeps empty pieces, so "", "7." and "7..05" are all rejected here.
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        int firstSignificant = 0;
        // Stops before the last digit so that zero survives: "05" becomes "5" and "00" becomes
        // "0".
        while (firstSignificant < part.size() - 1 && part[firstSignificant] == QLatin1Char('0'))
            ++firstSignificant;
        numbers << part.mid(firstSignificant);
    }
    return numbers;
}

// Compares two numbers written without leading zeros, of any length.
int compareNumbers(const QString &a, const QString &b)
{
    // Without leading zeros the longer number is the greater: "10" beats "5". At equal length,
    // character order is numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool isNewerVersion(const QString &latest, const QString &current)
{
    const auto l = versionParts(latest);
    const auto c = versionParts(current);
    if (!l || !c)
        return false;
    // The shorter version is padded with zeros, so "7" and "7.0" are equal and neither is newer.
    const int n = std::max(l->size(), c->size());
    for (int i = 0; i < n; ++i) {
        const QString a = i < l->size() ? l->at(i) : QStringLiteral("0");
        const QString b = i < c->size() ? c->at(i) : QStringLiteral("0");
        if (const int order = compareNumbers(a, b); order != 0)
            return order > 0;
    }
    return false;
}

bool isVersionNumber(const QString &text) { return versionParts(text).has_value(); }

std::optional<MetaInfo> parseMetaInfo(const QByteArray &body)
{
    if (body.contains('\0'))
        return std::nullopt;
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(body.constData(), int(body.size()), &state);
    // remainingChars is above zero when the body stops in the middle of a multi-byte character.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last piece has no line feed after it, so a carriage return there stays part of the text.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1Char('\r')))
            lines[i].chop(1);
    MetaInfo info;
    // An empty body still gives one empty line, hence an empty version. "7.05\n" splits into two
    // lines, so its digest is present but empty.
    info.version = lines.value(0);
    if (lines.size() > 1)
        info.digest = lines[1];
    return info;
}

} // namespace tabrix::update
