#pragma once
// Function identifier check of form 27.2: the "功能标识" parameters of one
// command sheet are upper-case hexadecimal with a final "H", at most 2 bytes,
// all of the same byte count, and not repeated.
#include "report.h"

#include <QString>
#include <vector>

namespace tabrix {
struct Workbook;
struct CellValue;
} // namespace tabrix

namespace tabrix::check_27_2_func_iden {

// One function identifier value of a sheet: the cell as read (repeats are
// counted on it), its cell text and its cell.
struct FunctionIdentifier {
    const CellValue *value;
    QString text;
    CellRef cell;
};

// Reads the workbook at `path` and checks every sheet.
void check(ReportSink &sink, const QString &workbookPath);
// The same on a workbook already read (no file-name test).
void checkWorkbook(ReportSink &sink, const Workbook &workbook);

// The rules for one sheet, given its cleaned injection code and its function
// identifier values in record order.
void func_iden_check(ReportSink &sink, const QString &code, const std::vector<FunctionIdentifier> &values);

} // namespace tabrix::check_27_2_func_iden
