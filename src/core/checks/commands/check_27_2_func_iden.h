#pragma once
// Function identifier check of form 27.2: the "功能标识" parameters of one
// command sheet are upper-case hexadecimal with a final "H", at most 2 bytes,
// all of the same byte count, and not repeated.
#include "check_context.h"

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

// Checks every sheet of the workbook at work. The dispatcher has taken the
// workbook's file name and form already: it hands over only its forms.
void check(const CheckContext &ctx);

// The rules for one sheet, given its cleaned injection code and its function
// identifier values in record order.
void func_iden_check(ReportSink &sink, const QString &code, const std::vector<FunctionIdentifier> &values);

} // namespace tabrix::check_27_2_func_iden
