#pragma once
// The window's links to the export and update libraries. The window calls
// these and nothing else of them; each takes the report sink it writes to.
#include "program_files.h"
#include "report.h"

#include <QString>

namespace tabrix::app::integrations {

// Export commands, on a worker of the window, with the chosen path.
void exportCcsdsPayload(ReportSink &sink, const QString &idsDir);
void export31PageNum(ReportSink &sink, const QString &idsDir);
void export27PageNum(ReportSink &sink, const QString &idsDir);

// The start-up update check, on the update worker, one second after start
// when automatic update checks are on. Reports only a newer version.
void startupUpdateCheck(ReportSink &sink, const ProgramFiles &files);

} // namespace tabrix::app::integrations
