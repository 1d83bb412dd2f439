/*
 * Shows the cells around one requested place of a loaded workbook, as an aligned terminal table or
 * as one JSON object. showProblem has to approve the request first, because the later functions
 * use its row and column without testing them again. Both output forms take their bounds from
 * excerptAround, so they cover the same cells. The table measures text in terminal columns rather
 * than characters, and escapes and shortens it; the JSON carries the cell text in full.
 */
#include "show_cells.h"

#include "json_text.h"
#include "platform.h"
#include "report.h"
#include "rich_text.h"
#include "sheet_cells.h"

#include <QFileInfo>
#include <algorithm>

namespace tabrix::cli {

namespace {

// Both ends of a range belong to it: U+303E counts as wide, U+303F falls between two ranges and
// counts as narrow.
bool isWide(char32_t u)
{
    static constexpr std::pair<char32_t, char32_t> kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    return std::any_of(std::begin(kWide), std::end(kWide),
                       [u](const auto &r) { return u >= r.first && u <= r.second; });
}

// One line per cell: line breaks and tabs as visible escapes, other
// control characters as showControls writes them.
QString oneLineCell(const QString &text)
{
    // Escaping comes before any measuring, since a raw line break would split a table row and a
    // tab has no fixed width to count.
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return showControls(s);
}

// The text cut to `width` terminal columns, "…" marking the cut.
QString fitted(const QString &text, int width)
{
    if (displayWidth(text) <= width)
        return text;
    QString out;
    int used = 0;
    // Going by code points keeps a surrogate pair from being cut in half.
    for (const char32_t u : text.toUcs4()) {
        const QString ch = QString::fromUcs4(&u, 1);
        const int w = displayWidth(ch);
        // One column stays free for the "…". With width 24 and thirteen wide characters, eleven
        // use 22 columns and a twelfth would reach 24, over the limit of 23; the result is then 23
        // columns wide and padded fills the gap. A combining mark has width 0, so it stays with
        // the last character that fitted.
        if (used + w > width - 1)
            break;
        out += ch;
        used += w;
    }
    return out + QChar(0x2026);
}

QString padded(const QString &text, int width)
{
    // Text that already fills the width, or exceeds it, comes back unchanged.
    return text + QString(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
}

} // namespace

int displayWidth(const QString &text)
{
    int width = 0;
    for (const char32_t u : text.toUcs4()) {
        // U+200B is a format character, not a mark, so the categories alone would not exclude it.
        const QChar::Category cat = QChar::category(u);
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || u == 0x200B)
            continue;
        width += isWide(u) ? 2 : 1;
    }
    return width;
}

QString showProblem(const Workbook &wb, const ShowRequest &request)
{
    const std::optional<int> index = sheetIndexNamed(wb, request.sheet);
    if (!index)
        return QStringLiteral("工作簿中没有名为'%1'的表单").arg(request.sheet);
    const SheetGrid &grid = wb.sheets[std::size_t(*index)];
    const QString cell = request.column >= 0 ? columnLetters(request.column) + QString::number(request.row)
                                             : QStringLiteral("第%1行").arg(request.row);
    // A whole-row request has column -1, which passes the column test even when the sheet has no
    // columns.
    if (request.row < 1 || request.row > excelRowCount(grid) || request.column >= grid.width())
        return QStringLiteral("表单'%1'中没有%2（表单只有第1～%3行%4）")
            .arg(request.sheet, cell)
            .arg(excelRowCount(grid))
            .arg(grid.width() > 0 ? QStringLiteral("、A～%1列").arg(columnLetters(grid.width() - 1)) : QString());
    return {};
}

Excerpt excerptAround(const SheetGrid &grid, const ShowRequest &request)
{
    // The window is clipped at the sheet's edges, not shifted: row 2, column 1 in a sheet of 50
    // rows and 10 columns gives rows 1 to 5 and columns 0 to 4.
    Excerpt e;
    e.firstRow = std::max(1, request.row - kRowsAround);
    e.lastRow = std::min(excelRowCount(grid), request.row + kRowsAround);
    if (request.column >= 0) {
        e.firstColumn = std::max(0, request.column - kColumnsAround);
        e.lastColumn = std::min(grid.width() - 1, request.column + kColumnsAround);
    } else {
        e.firstColumn = 0;
        // A sheet of width 0 gives lastColumn -1, which callers see as an excerpt without columns;
        // width 20 gives 7, column H.
        e.lastColumn = std::min(grid.width(), kRowColumns) - 1;
    }
    return e;
}

QString excerptTable(const Workbook &wb, int sheetIndex, const ShowRequest &request)
{
    const SheetGrid &grid = wb.sheets[std::size_t(sheetIndex)];
    const Excerpt e = excerptAround(grid, request);
    const int columns = e.lastColumn - e.firstColumn + 1;
    // The last row has the longest number; the extra 2 hold the "> " or blank marker, so a last
    // row of 103 gives 5.
    const int rowNumberWidth = int(QString::number(e.lastRow).size()) + 2;

    // Texts first, to know every column's width.
    std::vector<QStringList> texts;
    std::vector<int> widths(std::size_t(std::max(columns, 0)), 0);
    // Starting from the heading's width keeps room for the letters above a column of empty cells.
    for (int c = 0; c < columns; ++c)
        widths[std::size_t(c)] = displayWidth(columnLetters(e.firstColumn + c));
    for (int r = e.firstRow; r <= e.lastRow; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            // Cutting follows escaping, so the limit applies to the text as printed.
            const QString t = fitted(oneLineCell(shownCellText(grid, r, e.firstColumn + c)), kCellWidth);
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], displayWidth(t));
            row << t;
        }
        texts.push_back(row);
    }

    const Place place{platform::native_path(QFileInfo(request.workbook).absoluteFilePath()), grid.name(), sheetIndex, request.row,
                      request.column};
    QString out = QStringLiteral("%1\n").arg(showControls(place.describe()));
    // Every cell stands between two marker places: "[" and "]" around the
    // marked one, spaces elsewhere.
    out += QString(rowNumberWidth, QLatin1Char(' '));
    for (int c = 0; c < columns; ++c)
        out += QLatin1Char(' ') + padded(columnLetters(e.firstColumn + c), widths[std::size_t(c)]) + QLatin1Char(' ');
    // Without columns this also removes the row-number indent, stopping at the title's line break.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    out += QLatin1Char('\n');
    for (int r = e.firstRow; r <= e.lastRow; ++r) {
        const bool markedRow = r == request.row;
        out += (markedRow ? QStringLiteral("> ") : QStringLiteral("  "))
               + padded(QString::number(r), rowNumberWidth - 2);
        for (int c = 0; c < columns; ++c) {
            // For a whole-row request no column equals -1, so only the ">" marks the row.
            const bool marked = markedRow && e.firstColumn + c == request.column;
            out += (marked ? QLatin1Char('[') : QLatin1Char(' '))
                   + padded(texts[std::size_t(r - e.firstRow)][c], widths[std::size_t(c)])
                   + (marked ? QLatin1Char(']') : QLatin1Char(' '));
        }
        // No blanks at the line's end.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        out += QLatin1Char('\n');
    }
    return out;
}

std::string excerptJson(const Workbook &wb, int sheetIndex, const ShowRequest &request)
{
    const SheetGrid &grid = wb.sheets[std::size_t(sheetIndex)];
    const Excerpt e = excerptAround(grid, request);
    std::string out = "{\"workbook\": ";
    appendJsonString(out, platform::native_path(QFileInfo(request.workbook).absoluteFilePath()));
    out += ", \"sheet\": ";
    appendJsonString(out, grid.name());
    out += ", \"sheet_index\": " + std::to_string(sheetIndex);
    out += ", \"row\": " + std::to_string(request.row);
    out += ", \"column\": ";
    if (request.column >= 0)
        appendJsonString(out, columnLetters(request.column));
    else
        out += "null";
    // Entries here match those of each row's "texts" by position, as both loops run over the same
    // column bounds.
    out += ", \"columns\": [";
    for (int c = e.firstColumn; c <= e.lastColumn; ++c) {
        if (c > e.firstColumn)
            out += ", ";
        appendJsonString(out, columnLetters(c));
    }
    out += "], \"rows\": [";
    for (int r = e.firstRow; r <= e.lastRow; ++r) {
        out += r > e.firstRow ? ", " : "";
        out += "{\"row\": " + std::to_string(r) + ", \"texts\": [";
        for (int c = e.firstColumn; c <= e.lastColumn; ++c) {
            if (c > e.firstColumn)
                out += ", ";
            appendJsonString(out, shownCellText(grid, r, c));
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

} // namespace tabrix::cli
