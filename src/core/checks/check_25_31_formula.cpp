/*
 * The check has an empty body, so calling it reports nothing.
 */
#include "checks/check_25_31_formula.h"

namespace tabrix::check_25_31_formula {

void check(ReportSink &, const QString &) {}

} // namespace tabrix::check_25_31_formula
