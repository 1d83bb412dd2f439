#pragma once
// A comparison of two versions of an IDS as the pane shows it: a start
// line, each form's heading and one line per difference (with both of its
// places), then the count of differences.
#include "report_pane.h"

#include <QString>

namespace tabrix::diff {
struct VersionDiff;
}

namespace tabrix::app {

// Writes the differences form by form, then the closing line.
void writeVersionDiff(QueuedSink &sink, const diff::VersionDiff &diff);

// Compares the versions at `oldPath` and `newPath` and writes the whole
// comparison; a failure ends it with one red line. A stop request (the
// run's RunStopped) passes through.
void compareVersions(QueuedSink &sink, const QString &oldPath, const QString &newPath);

} // namespace tabrix::app
