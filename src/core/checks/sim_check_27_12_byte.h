#pragma once
// Joint check of forms 27.1 and 27.2: the byte counts of each event of a
// command must fit in what the command data length of the same injection
// code in form 27.1 leaves for event data.
#include "report.h"

#include <QString>

namespace tabrix {
struct Workbook;
}

namespace tabrix::sim_check_27_12_byte {

// Reads both workbooks and compares them.
void check(ReportSink &sink, const QString &path27_1, const QString &path27_2);
// The same on workbooks already read (no file-name or form tests).
void checkWorkbooks(ReportSink &sink, const Workbook &form27_1, const Workbook &form27_2);

} // namespace tabrix::sim_check_27_12_byte
