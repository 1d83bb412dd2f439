#pragma once
// A comparison of two versions of an IDS as report lines: a start line,
// each form's heading and one line per difference (with both of its
// places), then the count of differences.
#include "report.h"

#include <QString>

namespace tabrix::diff {

struct VersionDiff;

// Writes the differences form by form, then the closing line.
void write_version_diff(ReportSink &sink, const VersionDiff &diff);

// Compares the versions at `oldPath` and `newPath` and writes the whole
// comparison; a failure ends it with one red line. A stop request (the
// run's RunStopped) passes through.
void compare_versions_as_lines(ReportSink &sink, const QString &oldPath, const QString &newPath);

} // namespace tabrix::diff
