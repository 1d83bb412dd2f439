#pragma once
// Which number formats show a cell as a date or time.
#include <QString>

namespace tabrix::xls {

// Built-in formats without a FORMAT record: 14-22 and 45-47 (dates and
// times), 27-36 and 50-58 (East Asian date formats; Chinese Excel shows them
// as 年/月/日 and 时/分/秒), 71-81 (Thai date formats).
bool isBuiltinDateFormat(int index);

// A format code shows a date or time when, outside quoted text, escaped
// characters, padding/fill characters and [..] sections (colours, locales,
// conditions), it uses the letters y m d h s more than the digit placeholders
// 0 # ?. The elapsed-time sections [h] [m] [s] count as date letters.
bool isDateFormatString(const QString &format);

} // namespace tabrix::xls
