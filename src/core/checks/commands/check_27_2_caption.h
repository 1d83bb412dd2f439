#pragma once
// Event description length check of form 27.2: every parameter row has a
// description (说明), shorter than the maximum the user has set.
#include "check_context.h"

#include <QString>

namespace tabrix::check_27_2_caption {

// Checks every sheet of the workbook at work. The dispatcher has taken the
// workbook's file name and form already: it hands over only its forms.
void check(const CheckContext &ctx);

} // namespace tabrix::check_27_2_caption
