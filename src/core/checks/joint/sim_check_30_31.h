#pragma once
// Forms 30 and 31 against each other: both must know the same packet codes,
// and the segment lengths of a packet in form 30, in table order, must equal
// the data lengths of its form-31 sheets, in workbook order.
#include "check_context.h"

#include <QString>

namespace tabrix::sim_check_30_31 {

// Compares the run's workbooks of forms 30 and 31.
void check(const CheckContext &ctx);

} // namespace tabrix::sim_check_30_31
