#pragma once
// The export drivers behind the export menu: each finds the workbook or
// workbooks that its export needs in the chosen path (a workbook or a
// folder), runs the export and closes with a line that says whether it
// succeeded. Failures (tabrix::Failure and others) leave the drivers;
// `run_export` catches them for a caller and writes the description as the
// last line.
#include "report.h"

#include <QString>
#include <functional>
#include <optional>

namespace tabrix {

void do_export_ccsds_payload_info(ReportSink &sink, const QString &ids_dir);
void do_export_31_pagenum_info(ReportSink &sink, const QString &ids_dir);
void do_export_27_pagenum_info(ReportSink &sink, const QString &ids_dir);

enum class ExportKind { CcsdsPayload, Page31, Page27 };
// "ccsds", "page31", "page27" as the command line names them.
std::optional<ExportKind> export_kind_named(const QString &name);

enum class ExportRunEnd {
    Completed, // the driver returned (closing line, or a line saying why not)
    Failed,    // a failure ended the export; its description was the last line
};

// Runs one driver; a failure inside becomes one report line (no closing
// line follows it).
ExportRunEnd run_export(ReportSink &sink, const std::function<void()> &driver);
ExportRunEnd run_export(ReportSink &sink, ExportKind kind, const QString &ids_dir);

} // namespace tabrix
