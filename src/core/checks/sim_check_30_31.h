#pragma once
// Forms 30 and 31 against each other: both must know the same packet codes,
// and the segment lengths of a packet in form 30, in table order, must equal
// the data lengths of its form-31 sheets, in workbook order.
#include "report.h"

#include <QString>

namespace tabrix::sim_check_30_31 {

// Reads both workbooks itself. Every finding names its place in the form it
// mentions first.
void check(ReportSink &sink, const QString &path30, const QString &path31);

} // namespace tabrix::sim_check_30_31
