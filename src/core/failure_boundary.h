#pragma once
// The one failure boundary: where a piece of work (a check run, an export, a
// comparison, an update step, the reading of a workbook for --dump) ends on a
// failure, the failure is described as one line and written as the last
// report line. Every such boundary uses these two functions, so the wording
// and the decoding of a description are the same everywhere.
#include "report.h"

#include <QString>
#include <QStringView>
#include <exception>
#include <functional>

namespace tabrix {

// The one-line description of `failure`, which ended the work named `work`
// ("检查", "导出", ...): a Failure's own description; "{work}中止：内存不足";
// "{work}中止：内部错误（{what}）" for any other exception, its text decoded
// as the system's C library writes it (the local 8-bit encoding) and
// escaped; "{work}中止：未知错误" for anything else. A stop request
// (RunStopped) is no failure: it is thrown on.
QString describe_failure(const std::exception_ptr &failure, QStringView work);

// Runs `run`. A failure coming out of it is described as above and written
// as the sink's failure line; false then. A stop request passes through.
bool run_to_failure_line(ReportSink &sink, QStringView work, const std::function<void()> &run);

} // namespace tabrix
