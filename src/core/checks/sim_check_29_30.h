#pragma once
// Forms 29 and 30 against each other: both must list the same packet codes,
// and for every code the packet identifier and packet length must agree.
#include "report.h"

#include <QString>

namespace tabrix::sim_check_29_30 {

// Reads both workbooks itself. Every finding names its place in the form it
// mentions first.
void check(ReportSink &sink, const QString &path29, const QString &path30);

} // namespace tabrix::sim_check_29_30
