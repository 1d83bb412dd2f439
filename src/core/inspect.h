#pragma once
// The folder dispatcher: finds the IDS workbooks of one folder, lists the
// forms found, checks each form in a fixed order and runs the joint checks
// whose forms are all present.
#include "check_context.h"
#include "folder_scan.h"
#include "report.h"
#include "run.h"
#include "scope.h"

#include <QString>
#include <map>

namespace tabrix {

// One folder check run. Failures (tabrix::Failure) are not caught here.
void inspect(ReportSink &sink, const QString &folder, const Scope &scope,
             const Routing &routing = Routing::standard());

} // namespace tabrix
