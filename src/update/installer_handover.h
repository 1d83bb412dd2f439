#pragma once
// Starting the installer's batch file.
#include "report.h"

#include <QString>

namespace tabrix::update {

// On Windows starts `script` as a process of its own in `workDir`, with this
// program's file and folder as its two arguments, and ends this process
// with status 0 (a script that cannot be started is a tabrix::Failure, and
// the program goes on). Elsewhere reports that the installer is a Windows
// program and returns.
void handOverToInstaller(ReportSink &sink, const QString &workDir, const QString &script);

} // namespace tabrix::update
