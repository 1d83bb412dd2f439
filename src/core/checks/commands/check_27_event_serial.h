#pragma once
// Event serial repetition check of forms 27.1-27.4: the 序号 texts of each
// command sheet are digits only and not repeated.
#include "check_context.h"

#include <QString>
#include <vector>

namespace tabrix::check_27_event_serial {

// One serial of a sheet: the cell text of a 序号 cell that holds text, and
// its cell.
struct Serial {
    QString text;
    CellRef cell;
};

// Checks every sheet of the workbook at work. The dispatcher has taken the
// workbook's file name and form already: it hands over only its forms.
void check(const CheckContext &ctx);

// The rules for one sheet, given its cleaned injection code and its serials
// in record order.
void serial_continuous(ReportSink &sink, const QString &code, const std::vector<Serial> &serials);

} // namespace tabrix::check_27_event_serial
