#pragma once
// What names a workbook's form: the extension of its file's name and the
// first sheet's name.
#include <QString>
#include <optional>

namespace tabrix {

// The text from the last "." of the path's final name on is exactly ".xls":
// the only workbooks the per-form checks take.
bool hasXlsExtension(const QString &path);

// Form identification from a first sheet's name ("接口数据单27.1" -> "27.1").
std::optional<QString> identifyForm(const QString &firstSheetName);
// The first match of the form-number pattern (two decimal digits, then an
// optional "." and an optional digit) anywhere in `text`, or nothing.
std::optional<QString> firstFormNumberMatch(const QString &text);

} // namespace tabrix
