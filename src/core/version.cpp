#include "version.h"

#include <QStringList>

namespace tabrix {

namespace {

const char kHistory[] = R"(
release 1.00: first release: forms 25 and 31, byte positions and codes
release 2.00: forms 27.1 to 27.4 and their header fields
release 3.00: form 30 segment layout; joint check of forms 29 and 30
release 4.00: bit ranges and values of forms 25 and 31
release 5.00: conversion formulas evaluated at x = 1
release 5.10: joint checks across the four command forms
release 6.00: export of packet and command page numbers
release 6.20: code-value viewer
release 7.00: updates from the release server
release 7.02: event description length limit can be set
    from the run menu
release 7.05: joint check of forms 30 and 31; settings kept between starts
)";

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
