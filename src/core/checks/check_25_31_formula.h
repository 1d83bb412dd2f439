#pragma once
// Conversion formula check of forms 25 and 31: every formula is translated
// and run once with x = 1; formulas that cannot be evaluated are reported.
#include "report.h"

#include <QString>

namespace tabrix::check_25_31_formula {

void check(ReportSink &sink, const QString &workbookPath);

} // namespace tabrix::check_25_31_formula
