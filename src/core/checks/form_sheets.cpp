/*
 * Applies a caller's callback to a workbook sheet by sheet, so that callers share one refusal line
 * and one early exit.
 */
#include "checks/form_sheets.h"

#include "stop.h"

namespace tabrix {

Place sheetPlace(const Workbook &wb, int index)
{
    // The cast turns a negative index into a huge one, which at() rejects with an exception.
    return Place{wb.path, wb.sheets.at(std::size_t(index)).name(), index, 0, -1};
}

bool forEachFormSheet(ReportSink &sink, const Workbook &wb, const FormSheetVisit &visit,
                      const std::function<bool(const SheetGrid &)> &isFormSheet)
{
    for (std::size_t index = 0; index < wb.sheets.size(); ++index) {
        stop_point();
        const SheetGrid &grid = wb.sheets[index];
        const Place sheet = sheetPlace(wb, int(index));
        // Stays in force through the predicate and the visit.
        const PlaceScope atSheet(sink, sheet);
        if (!isFormSheet(grid)) {
            sink.line(QStringLiteral("不是正确的IDS表格"), sheet);
            return false;
        }
        if (!visit(int(index), grid, sheet))
            return false;
    }
    return true;
}

} // namespace tabrix
