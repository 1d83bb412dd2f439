#include "sheet_cells.h"

namespace tabrix {

QString shownCellText(const SheetGrid &grid, int excelRow, int column)
{
    if (excelRow == 1)
        return column == 0 ? grid.labelRowFirstText() : QString();
    const int row = excelRow - 2;
    if (row < 0 || row >= grid.height() || column < 0 || column >= grid.width())
        return QString();
    if (grid.value(row, column).type == CellType::Empty)
        return QString();
    return grid.text(row, column);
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
    if (i == 0 || column > SheetGrid::kMaxColumns || i == name.size())
        return std::nullopt;
    int row = 0;
    for (int j = i; j < name.size(); ++j) {
        const QChar c = name[j];
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || row > 65536)
            return std::nullopt;
        row = row * 10 + (c.unicode() - '0');
    }
    if (row < 1 || row > 65536)
        return std::nullopt;
    return CellName{row, column - 1};
}

} // namespace tabrix
