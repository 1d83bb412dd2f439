#pragma once
// Bit continuity check of forms 25 and 31, over a whole workbook: the bit
// fields of one parameter (sub codes 1, 2, 3, …) must share its 路号, code and
// data type and tile its bits from the top bit down to bit 0. With the
// para_repeat switch on it also reports codes repeated across the workbook.
#include "check_context.h"

#include <QString>

namespace tabrix::check_25_31_bit {

// Failures (missing column, nothing below the table's begin row, an empty
// sub code of a bit field, a malformed 路号) end the run.
void check(const CheckContext &ctx);

} // namespace tabrix::check_25_31_bit
