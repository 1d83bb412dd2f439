#pragma once
// The window's links to the export and update libraries. The window calls
// these and nothing else of them; each takes the report sink it writes to.
#include "report.h"

#include <QString>

class QWidget;

namespace tabrix::app::integrations {

// Export commands, on the window's thread, with the chosen path.
void exportCcsdsPayload(ReportSink &sink, const QString &idsDir);
void export31PageNum(ReportSink &sink, const QString &idsDir);
void export27PageNum(ReportSink &sink, const QString &idsDir);

// The manual update (F4), on the window's thread; `parent` owns its boxes.
void manualUpdate(ReportSink &sink, QWidget *parent);
// The start-up update check, on the update worker, one second after start
// when automatic update checks are on. Reports only a newer version.
void startupUpdateCheck(ReportSink &sink);

} // namespace tabrix::app::integrations
