#pragma once
// Joint check of forms 27.1 and 27.2: the byte counts of each event of a
// command must fit in what the command data length of the same injection
// code in form 27.1 leaves for event data.
#include "check_context.h"

#include <QString>

namespace tabrix::sim_check_27_12_byte {

// Compares the run's workbooks of forms 27.1 and 27.2.
void check(const CheckContext &ctx);

} // namespace tabrix::sim_check_27_12_byte
