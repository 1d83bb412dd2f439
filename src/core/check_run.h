#pragma once
// One check run as the check worker performs it: the start line, then the
// folder dispatcher for a folder, the workbook dispatcher for a file, or a
// line saying the path is neither. A failure that comes out of the
// dispatchers ends the run as one report line of its description.
#include "report.h"
#include "run.h"
#include "scope.h"

#include <QString>
#include <atomic>

namespace tabrix {

enum class CheckRunEnd {
    Completed, // the dispatcher returned (closing line, end line or refusal)
    Failed,    // a failure ended the run; its description was the last line
    Stopped,   // a stop was requested; the run ended quietly at a stop point
};

CheckRunEnd check_run(ReportSink &sink, const QString &path, const Scope &scope,
                      const Routing &routing = Routing::standard());
// The same run, asked to stop early when `stop` becomes true: it ends at the
// dispatcher's next stop point (before a sheet or a workbook-wide check),
// without a further line.
CheckRunEnd check_run(ReportSink &sink, const QString &path, const Scope &scope,
                      const std::atomic<bool> &stop, const Routing &routing = Routing::standard());

} // namespace tabrix
