#pragma once
// Parameter sheet check of forms 25 and 31: one worksheet's packet header
// fields (form 31), stray carriage returns and spaces, repeated codes, 路号
// that are malformed or do not follow each other, missing cells, data types
// that do not fit their 路号; then every complete record goes to the
// proofreader of its value type.
#include "check_context.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tabrix::check_25_31 {

// Checks sheet `sheetIndex` of a form-25 or form-31 workbook. Failures
// (missing column, a text that must be a number, an unknown data type, a
// form-31 sheet too short for its header) end the run.
void check(const CheckContext &ctx, int sheetIndex);

// Width in bytes of a data type, looked up by its first two characters
// (单字 1, 双字 2, 单精 4, 双精 8, 四字 4, 其它 3); nothing for any other.
std::optional<int> data_type_bytes(const QString &dataType);

// A parameter's code and sub code as one: "TM01/2"; the sub code "/" (no
// sub code) is written "1".
QString combined_code(const QString &code, const QString &sub);

// The grid row at which the parameter table of a form begins.
int table_begin_row(const QString &form);

} // namespace tabrix::check_25_31
