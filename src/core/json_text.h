#pragma once
// JSON text of strings, written straight into UTF-8 output.
#include <QString>
#include <string>

namespace tabrix {

// Appends `s` as a JSON string (quotes included) in UTF-8. Control
// characters and lone surrogates are escaped, so the output is always valid.
void appendJsonString(std::string &out, const QString &s);

} // namespace tabrix
