#pragma once
// Event serial repetition check of forms 27.1-27.4: the 序号 texts of each
// command sheet are digits only and not repeated.
#include "report.h"

#include <QString>
#include <vector>

namespace tabrix {
struct Workbook;
}

namespace tabrix::check_27_event_serial {

// One serial of a sheet: the cell text of a 序号 cell that holds text, and
// its cell.
struct Serial {
    QString text;
    CellRef cell;
};

// Reads the workbook at `path` and checks every sheet.
void check(ReportSink &sink, const QString &workbookPath);
// The same on a workbook already read (no file-name test).
void checkWorkbook(ReportSink &sink, const Workbook &workbook);

// The rules for one sheet, given its cleaned injection code and its serials
// in record order.
void serial_continuous(ReportSink &sink, const QString &code, const std::vector<Serial> &serials);

} // namespace tabrix::check_27_event_serial
