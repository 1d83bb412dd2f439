#pragma once
// A sheet as a person sees it in a spreadsheet program: Excel rows (the
// label row included) and columns, and what each cell shows. Used by the
// sheet view of the window and by `tabrix-check --show`.
#include "workbook.h"

#include <QString>
#include <optional>

namespace tabrix {

// Excel rows of the sheet: the label row and every grid row.
inline int excelRowCount(const SheetGrid &grid) { return grid.height() + 1; }

// What the cell at Excel row `excelRow` (1-based) and column `column` shows:
// "" for a cell that holds no value, otherwise its cell text exactly as the
// checks quote it (an "NA" that reads as empty shows "nan", a 12 in a
// numeric column "12.0"). Of the label row only the first cell is kept.
QString shownCellText(const SheetGrid &grid, int excelRow, int column);

// The grid row at which the table of a form's sheets begins ("25" 6, "29",
// "30", "31" 7, "27.1" to "27.4" 9); nothing for other forms.
std::optional<int> tableBeginRow(const QString &form);
// The Excel row of the sheet's column-label row: the first row at or below
// the form's table begin row that holds something other than a single
// space, as table extraction finds it, searched for 64 rows; nothing when
// the workbook's form has no table or the sheet holds nothing there.
std::optional<int> columnLabelExcelRow(const Workbook &wb, int sheetIndex);

// The index of the sheet named exactly `name`, or nothing.
std::optional<int> sheetIndexNamed(const Workbook &wb, const QString &name);

// An Excel cell name ("Z13", "aa7") as a 0-based column and a 1-based row;
// nothing for anything else (no row, row 0, column past IV, row past 65536).
struct CellName {
    int row = 0;
    int column = 0;
};
std::optional<CellName> parseCellName(const QString &name);

} // namespace tabrix
