#include "integrations.h"

#include "errors.h"
#include "format.h"
#include "export_run.h"
#include "updater.h"
#include "version.h"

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

void startupUpdateCheck(ReportSink &sink, const ProgramFiles &files)
{
    update::UpdateSettings settings;
    try {
        settings = programUpdateSettings(files.updateSettingsFile, files.downloadFolder);
    } catch (const Failure &failure) {
        sink.plainLine(one_line(failure.description()));
        return;
    }
    // The update worker has already waited its second, in steps that let a
    // closing window stop it.
    settings.startupDelayMs = 0;
    update::run_update_check(sink, settings, programVersion());
}

} // namespace tabrix::app::integrations
