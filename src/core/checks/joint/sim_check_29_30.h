#pragma once
// Forms 29 and 30 against each other: both must list the same packet codes,
// and for every code the packet identifier and packet length must agree.
#include "check_context.h"

#include <QString>

namespace tabrix::sim_check_29_30 {

// Compares the run's workbooks of forms 29 and 30.
void check(const CheckContext &ctx);

} // namespace tabrix::sim_check_29_30
