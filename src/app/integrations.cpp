#include "integrations.h"

// Placeholders until the export and update libraries are linked in.
namespace tabrix::app::integrations {

void exportCcsdsPayload(ReportSink &, const QString &) {}
void export31PageNum(ReportSink &, const QString &) {}
void export27PageNum(ReportSink &, const QString &) {}
void manualUpdate(ReportSink &, QWidget *) {}
void startupUpdateCheck(ReportSink &) {}

} // namespace tabrix::app::integrations
