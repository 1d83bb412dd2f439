#pragma once
// The cell texts of a whole workbook as JSON.
#include <QByteArray>
#include <functional>
#include <string>

namespace tabrix {

struct Workbook;

// One workbook as JSON: {"sheets": [{"name", "width", "height", "cells"}]}.
QByteArray dumpWorkbookJson(const Workbook &wb);
// The same JSON handed out in pieces, for output of any size.
void writeWorkbookJson(const Workbook &wb, const std::function<void(const std::string &)> &writePiece);

} // namespace tabrix
