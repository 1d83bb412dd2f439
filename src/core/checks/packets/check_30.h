#pragma once
// Segment layout of one form-30 sheet: the data segments of a packet must
// start at byte 0, follow each other without gap or overlap, have the length
// of their byte span and end on the packet's last byte.
#include "check_context.h"

#include <QString>
#include <QStringList>

namespace tabrix {
struct Workbook;
}

namespace tabrix::check_30 {

// Checks sheet `sheetIndex` of `workbook`. The dispatcher has set the
// workbook and sheet as the place of the work in progress.
void check(const CheckContext &ctx, int sheetIndex);

} // namespace tabrix::check_30
