#pragma once
// The walk over the sheets of a form that every workbook-wide and joint
// check makes: sheet after sheet with its place, a sheet that is not a form
// sheet refused with "不是正确的IDS表格", and a stop request looked at
// before each sheet.
#include "report.h"
#include "workbook.h"

#include <functional>

namespace tabrix {

// The place of a whole sheet of `wb`.
Place sheetPlace(const Workbook &wb, int index);

// Visits every sheet of `wb` in order, with the sheet as the place of the
// work in progress. A sheet for which `isFormSheet` is false (by default:
// not 47 columns wide) gets the refusal line and ends the walk; so does a
// visit that returns false. True when every sheet was visited.
using FormSheetVisit = std::function<bool(int index, const SheetGrid &grid, const Place &sheet)>;
bool forEachFormSheet(ReportSink &sink, const Workbook &wb, const FormSheetVisit &visit,
                      const std::function<bool(const SheetGrid &)> &isFormSheet = hasFormWidth);

} // namespace tabrix
