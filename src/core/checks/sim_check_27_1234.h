#pragma once
// Joint check of forms 27.1-27.4: the injection codes that a form lists and
// another lacks, and command data lengths that read differently in two forms.
#include "report.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tabrix {
struct Workbook;
}

namespace tabrix::sim_check_27_1234 {

// `paths` holds the 27.1, 27.2, 27.3 and 27.4 workbooks in that order.
void check(ReportSink &sink, const QStringList &paths);
// The same on the four workbooks already read, in the same order.
void checkWorkbooks(ReportSink &sink, const std::vector<Workbook> &workbooks);

} // namespace tabrix::sim_check_27_1234
