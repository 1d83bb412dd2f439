#pragma once
// Event description length check of form 27.2: every parameter row has a
// description (说明), shorter than the maximum the user has set.
#include "report.h"

#include <QString>

namespace tabrix {
struct Workbook;
}

namespace tabrix::check_27_2_caption {

// Reads the workbook at `path` and checks every sheet; descriptions of
// `maxCaptionLength` characters or more are reported.
void check(ReportSink &sink, const QString &workbookPath, int maxCaptionLength);
// The same on a workbook already read (no file-name test).
void checkWorkbook(ReportSink &sink, const Workbook &workbook, int maxCaptionLength);

} // namespace tabrix::check_27_2_caption
