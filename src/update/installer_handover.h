#pragma once
// Starting the installer's batch file: the one platform-specific step.
#include "report.h"

#include <QString>

namespace tabrix::update {

// On Windows starts `script` as a process of its own in `workDir` and ends
// this process with status 0 (a script that cannot be started is a
// tabrix::Failure, and the program goes on). Elsewhere reports that the
// installer is a Windows program and returns.
void handOverToInstaller(ReportSink &sink, const QString &workDir, const QString &script);

} // namespace tabrix::update
