#pragma once
#include <QString>

namespace tabrix {
// The program's release history: one line per release, oldest first, each
// "release {version}: {notes}", a note sometimes continued on a following
// line indented with spaces. It begins and ends with a line break. It is
// kept in resources/release-history.txt, from which the build also takes
// the project's version, so that the program and its package agree.
const QString &releaseHistory();
// The version a release history names last: the last release line's text
// before its first ":", without the word "release" and its space.
QString versionFromHistory(const QString &history);
// The running program's version, taken from its release history; the one
// version of the about box, the updater and the command line.
QString programVersion();
} // namespace tabrix
