#pragma once
// `tabrix-check --show`: the cells around a place of a workbook, as a small
// aligned table for a terminal or as JSON.
#include "workbook.h"

#include <QString>
#include <optional>
#include <string>

namespace tabrix::cli {

struct ShowRequest {
    QString workbook;
    QString sheet;
    int row = 0;     // Excel row, 1-based
    int column = -1; // 0-based; -1 for the whole row
};

// Rows and columns of the excerpt around the request's place.
struct Excerpt {
    int firstRow = 1, lastRow = 1;       // Excel rows
    int firstColumn = 0, lastColumn = 0; // 0-based columns
};

// How many rows above and below, and columns each side, are shown.
inline constexpr int kRowsAround = 3;
inline constexpr int kColumnsAround = 3;
// With a row only, the columns shown from A on.
inline constexpr int kRowColumns = 8;
// Longest cell text shown in the table, in terminal columns.
inline constexpr int kCellWidth = 24;

// Why a request cannot be shown: the sheet or the cell is not there.
// Empty when it can be.
QString showProblem(const Workbook &wb, const ShowRequest &request);
Excerpt excerptAround(const SheetGrid &grid, const ShowRequest &request);

// Terminal columns a text takes: East Asian wide and full-width characters
// count two, combining marks none.
int displayWidth(const QString &text);

// The aligned table, lines ending in "\n"; the marked cell stands in [ ]
// and its row carries ">" before its number.
QString excerptTable(const Workbook &wb, int sheetIndex, const ShowRequest &request);
// The same cells as one JSON object (UTF-8, ending in "\n").
std::string excerptJson(const Workbook &wb, int sheetIndex, const ShowRequest &request);

} // namespace tabrix::cli
