#include "integrations.h"

#include "export_run.h"
#include "manual_update.h"
#include "updater.h"

namespace tabrix::app::integrations {

// Export failures end only the export: `run_export` writes the description
// as one line.
void exportCcsdsPayload(ReportSink &sink, const QString &idsDir)
{
    run_export(sink, ExportKind::CcsdsPayload, idsDir);
}

void export31PageNum(ReportSink &sink, const QString &idsDir)
{
    run_export(sink, ExportKind::Page31, idsDir);
}

void export27PageNum(ReportSink &sink, const QString &idsDir)
{
    run_export(sink, ExportKind::Page27, idsDir);
}

void manualUpdate(ReportSink &sink, QWidget *parent)
{
    tabrix::manualUpdate(sink, parent);
}

void startupUpdateCheck(ReportSink &sink)
{
    // The update worker has already waited its second, in steps that let a
    // closing window stop it.
    tabrix::startupUpdateCheck(sink, /*alreadyWaited=*/true);
}

} // namespace tabrix::app::integrations
