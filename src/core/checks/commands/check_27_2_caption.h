#pragma once
// Event description length check of form 27.2: every parameter row has a
// description (说明), shorter than the maximum the user has set.
#include "check_context.h"

#include <QString>

namespace tabrix::check_27_2_caption {

// Checks every sheet of the workbook at work; a file name not ending in
// ".xls" or a workbook of another form is refused with one line.
void check(const CheckContext &ctx);

} // namespace tabrix::check_27_2_caption
