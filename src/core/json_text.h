#pragma once
// JSON text of strings, written straight into UTF-8 output.
#include <QString>
#include <string>

namespace tabrix {

// Appends `s` as a JSON string (quotes included) in UTF-8. Control
// characters (C0, DEL, C1) and lone surrogates are escaped, so the output
// is always valid and never carries a terminal control.
void appendJsonString(std::string &out, const QString &s);

} // namespace tabrix
