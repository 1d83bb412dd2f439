/*
 * Holds the release history built into the program and takes the program's version from its last
 * release line, once, on first use.
 */
#include "version.h"

#include <QStringList>

namespace tabrix {

namespace {

// The release history as the build read it (resources/release-history.txt).
#include "release_history.inc"

} // namespace

const QString &releaseHistory()
{
    static const QString history = QString::fromUtf8(kHistory);
    return history;
}

QString versionFromHistory(const QString &history)
{
    const QStringList lines = history.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QLatin1String prefix("release ");
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->startsWith(prefix))
            continue; // a continued note
        const int colon = it->indexOf(QLatin1Char(':'));
        // With "release 1.2: notes" the colon is at 11, so 11 - 8 = 3 characters are taken;
        // without a colon, -1 takes the rest of the line.
        return it->mid(prefix.size(), colon < 0 ? -1 : colon - prefix.size());
    }
    return QString();
}

QString programVersion()
{
    static const QString version = versionFromHistory(releaseHistory());
    return version;
}

} // namespace tabrix
