#pragma once
// Conversion formula check of forms 25 and 31: every formula is translated
// and run once with x = 1; formulas that cannot be evaluated are reported.
#include "check_context.h"

#include <QString>

namespace tabrix::check_25_31_formula {

void check(const CheckContext &ctx);

} // namespace tabrix::check_25_31_formula
