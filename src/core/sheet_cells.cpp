/*
 * Translates between the rows and names a person sees in Excel and the 0-based rows of a grid,
 * which start below the label row. The form number of the workbook decides where the search for
 * the column labels starts. The name parser gives a 1-based row and 0-based column, the same
 * counting the cell text lookup takes.
 */
#include "sheet_cells.h"

#include <algorithm>

namespace tabrix {

namespace {
constexpr int kLabelRowSearch = 64;
} // namespace

QString shownCellText(const SheetGrid &grid, int excelRow, int column)
{
    if (excelRow == 1)
        return column == 0 ? grid.labelRowFirstText() : QString();
    const int row = excelRow - 2;
    if (row < 0 || row >= grid.height() || column < 0 || column >= grid.width())
        return QString();
    // Checked first because the grid's text for an empty cell is its column's wording for empty,
    // which need not be blank.
    if (grid.value(row, column).type == CellType::Empty)
        return QString();
    return grid.text(row, column);
}

std::optional<int> tableBeginRow(const QString &form)
{
    static const std::pair<const char *, int> kBeginRows[] = {
        {"25", 6}, {"29", 7}, {"30", 7}, {"31", 7}, {"27.1", 9}, {"27.2", 9}, {"27.3", 9}, {"27.4", 9},
    };
    for (const auto &[name, row] : kBeginRows)
        if (form == QLatin1String(name))
            return row;
    return std::nullopt;
}

std::optional<int> columnLabelExcelRow(const Workbook &wb, int sheetIndex)
{
    const std::optional<QString> form = wb.formNumber();
    const std::optional<int> begin = form ? tableBeginRow(*form) : std::nullopt;
    if (!begin || sheetIndex < 0 || std::size_t(sheetIndex) >= wb.sheets.size())
        return std::nullopt;
    const SheetGrid &grid = wb.sheets[std::size_t(sheetIndex)];
    const QString oneSpace = QStringLiteral(" ");
    // A form sheet's labels follow its begin row closely; a sheet whose
    // first row with content lies further down has no header to keep, and
    // a damaged sheet of 65536 empty rows is not searched through.
    const int lastRow = std::min(grid.height(), *begin + kLabelRowSearch);
    // For form 25 the search covers grid rows 6 to 69 at most, which are Excel rows 8 to 71.
    for (int row = *begin; row < lastRow; ++row)
        for (int col = 0; col < grid.width(); ++col) {
            if (grid.value(row, col).type == CellType::Empty)
                continue;
            // A stored value can still read as empty in its column, so the value as read decides.
            const CellValue v = grid.valueAsRead(row, col);
            if (v.type != CellType::Empty && !(v.type == CellType::Text && v.text == oneSpace))
                return row + 2;
        }
    return std::nullopt;
}

std::optional<int> sheetIndexNamed(const Workbook &wb, const QString &name)
{
    for (std::size_t i = 0; i < wb.sheets.size(); ++i)
        if (wb.sheets[i].name() == name)
            return int(i);
    return std::nullopt;
}

std::optional<CellName> parseCellName(const QString &name)
{
    int i = 0;
    int column = 0;
    for (; i < name.size() && i < 3; ++i) {
        const QChar c = name[i].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    // Columns count from 1 up to here: "aa7" gives 1 * 26 + 1 = 27 and is returned as column 26.
    if (i == 0 || column > SheetGrid::kMaxColumns || i == name.size())
        return std::nullopt;
    int row = 0;
    for (int j = i; j < name.size(); ++j) {
        const QChar c = name[j];
        // Testing the row before it grows keeps a long run of digits from overflowing: it reaches
        // at most 65536 * 10 + 9 before it is refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || row > 65536)
            return std::nullopt;
        row = row * 10 + (c.unicode() - '0');
    }
    if (row < 1 || row > 65536)
        return std::nullopt;
    return CellName{row, column - 1};
}

} // namespace tabrix
