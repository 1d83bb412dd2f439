#pragma once
// Shows a file of code values as rows of hexadecimal bytes.
#include "report.h"

#include <QString>
#include <atomic>

namespace tabrix {

inline const std::atomic<bool> kNeverStop{false};

struct ViewerLimits {
    static constexpr int kMinColumns = 1;
    static constexpr int kMaxColumns = 32792;
    static constexpr int kMinBytes = 1;
    static constexpr int kMaxBytes = 100000000;
};

// Writes the first `threshold` bytes of the file at `path` (all of it when
// smaller), `columns` bytes per row, as one report line, then the byte
// count. Returns false when the file's size cannot be known (nothing is
// written then); a file that cannot be read ends the view quietly. Once
// `stop` is set, the formatting ends with tabrix::RunStopped.
bool look(ReportSink &sink, const QString &path, int columns, qint64 threshold,
          const std::atomic<bool> &stop = kNeverStop);

} // namespace tabrix
