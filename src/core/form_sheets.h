#pragma once
// The one walk over the sheets of a form, for the checks, the exports and
// the comparison: sheet after sheet with its place, a sheet that is not a
// form sheet refused with "不是正确的IDS表格" (or passed over, where nobody
// is told), and a stop request looked at before each sheet.
#include "report.h"
#include "workbook.h"

#include <functional>

namespace tabrix {

// How a refusal looks: the checks write it as a finding, the dispatcher and
// the exports in red.
enum class RefusalLook { Finding, Red };

// True when `path` ends in exactly ".xls", the one extension a workbook may
// be checked or exported with; otherwise writes the refusal line
// "请确认'{path}'是否为excel文件" at `at` and gives false.
bool acceptXlsPath(ReportSink &sink, const QString &path, RefusalLook look, const Place &at);

// True when `found`, the form number read from `wb`, is `expected`;
// otherwise writes "请确认'{path}'是否是{expected}单导出的excel文件" at the
// whole workbook and gives false (the packet joint checks).
bool acceptJointForm(ReportSink &sink, const Workbook &wb, const QString &expected,
                     const std::optional<QString> &found);

// The place of a whole sheet of `wb`.
Place sheetPlace(const Workbook &wb, int index);

// What makes a sheet a form sheet: by default 47 columns; a joint check that
// reads only a few header cells asks for no more than those.
using FormSheetTest = std::function<bool(const SheetGrid &)>;

// True when `grid` is a form sheet; otherwise writes the refusal line at the
// place of the work in progress and gives false.
bool acceptFormSheet(ReportSink &sink, const SheetGrid &grid, RefusalLook look = RefusalLook::Finding,
                     const FormSheetTest &isFormSheet = hasFormWidth);

// Visits every sheet of `wb` in order, with the sheet as the place of the
// work in progress. A sheet that is not a form sheet gets the refusal line
// and ends the walk; so does a visit that returns false. True when every
// sheet was visited.
using FormSheetVisit = std::function<bool(int index, const SheetGrid &grid, const Place &sheet)>;
bool forEachFormSheet(ReportSink &sink, const Workbook &wb, const FormSheetVisit &visit,
                      RefusalLook look = RefusalLook::Finding, const FormSheetTest &isFormSheet = hasFormWidth);

// Visits every form sheet of `wb` in order and passes over the others
// without a word (the comparison reads what there is).
void forEachFormSheetQuietly(const Workbook &wb, const std::function<void(int index, const SheetGrid &grid)> &visit);

} // namespace tabrix
