#pragma once
// Event sheet check of form 27.2: the command header (as for the other
// command forms, with the differences of `check_27_134::kEventHeader`), then
// every record of the event table: carriage returns and spaces in its texts,
// byte counts written with other characters than digits, and every fixed
// value or range parameter handed to its proofreader.
#include "check_context.h"

#include <QString>
#include <QStringList>

namespace tabrix {
struct Workbook;
}

namespace tabrix::check_27_2 {

// Checks sheet `sheetIndex`. Uses neither the scope nor the form number.
// Throws Failure as the header check does, for an identity domain that
// cannot be read as hexadecimal beside a four-segment injection code, for a
// sheet without an event table or without one of its columns, and as the
// proofreaders do.
void check(const CheckContext &ctx, int sheetIndex);

} // namespace tabrix::check_27_2
