/*
 * Holds the gates that a workbook and its sheets pass before their cells are read, and the walks
 * over the sheets. Each gate returns true without a word or writes one refusal line and returns
 * false. forEachFormSheet combines the sheet gate with the visitor and stops at the first false
 * from either, while the quiet walk skips unsuitable sheets and goes on.
 */
#include "form_sheets.h"

#include "form_identification.h"

#include "line_text.h"
#include "stop.h"

namespace tabrix {

namespace {

const QString kNotFormSheet = QStringLiteral("不是正确的IDS表格");

QString inLook(const QString &line, RefusalLook look)
{
    return look == RefusalLook::Red ? QStringLiteral("<font color=red>%1</font>").arg(line) : line;
}

} // namespace

bool acceptXlsPath(ReportSink &sink, const QString &path, RefusalLook look, const Place &at)
{
    if (hasXlsExtension(path))
        return true;
    sink.line(inLook(line_text(u"请确认'%1'是否为excel文件").arg(path), look), at);
    return false;
}

bool acceptJointForm(ReportSink &sink, const Workbook &wb, const QString &expected,
                     const std::optional<QString> &found)
{
    // An empty `found` equals no text, so a workbook without a form number is refused too.
    if (found == expected)
        return true;
    sink.line(line_text(u"请确认'%1'是否是%2单导出的excel文件").arg(wb.path, expected),
              Place{wb.path, {}, -1, 0, -1});
    return false;
}

Place sheetPlace(const Workbook &wb, int index)
{
    // An index outside the sheets throws std::out_of_range from at().
    return Place{wb.path, wb.sheets.at(std::size_t(index)).name(), index, 0, -1};
}

bool acceptFormSheet(ReportSink &sink, const SheetGrid &grid, RefusalLook look, const FormSheetTest &isFormSheet)
{
    if (isFormSheet(grid))
        return true;
    sink.line(inLook(kNotFormSheet, look));
    return false;
}

bool forEachFormSheet(ReportSink &sink, const Workbook &wb, const FormSheetVisit &visit, RefusalLook look,
                      const FormSheetTest &isFormSheet)
{
    for (std::size_t index = 0; index < wb.sheets.size(); ++index) {
        stop_point();
        const SheetGrid &grid = wb.sheets[index];
        const Place sheet = sheetPlace(wb, int(index));
        // The refusal line below is written without a place of its own, so this scope must be set
        // before the test and last through the visit.
        const PlaceScope atSheet(sink, sheet);
        if (!acceptFormSheet(sink, grid, look, isFormSheet) || !visit(int(index), grid, sheet))
            return false;
    }
    return true;
}

void forEachFormSheetQuietly(const Workbook &wb, const std::function<void(int index, const SheetGrid &grid)> &visit)
{
    for (std::size_t index = 0; index < wb.sheets.size(); ++index) {
        stop_point();
        if (hasFormWidth(wb.sheets[index]))
            visit(int(index), wb.sheets[index]);
    }
}

} // namespace tabrix
