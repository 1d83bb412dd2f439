#include "workbook_json.h"

#include "cell_text.h"
#include "json_text.h"
#include "workbook.h"

namespace tabrix {

void writeWorkbookJson(const Workbook &wb, const std::function<void(const std::string &)> &writePiece)
{
    // Emitted a grid row at a time, so memory stays small even for a
    // damaged workbook whose sheets claim 65536 rows.
    std::string out = "{\"sheets\": [";
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        const SheetGrid &g = wb.sheets[s];
        if (s)
            out += ", ";
        out += "{\"name\": ";
        appendJsonString(out, g.name());
        out += ", \"width\": " + std::to_string(g.width());
        out += ", \"height\": " + std::to_string(g.height());
        out += ", \"cells\": [";
        // Most positions of a form sheet hold nothing: their column's empty
        // text is written out once per sheet.
        std::vector<std::string> emptyTexts(std::size_t(g.width()));
        for (int c = 0; c < g.width(); ++c)
            appendJsonString(emptyTexts[std::size_t(c)], cellText(CellValue::empty(), g.column(c), g.date1904()));
        for (int r = 0; r < g.height(); ++r) {
            out += r ? ", [" : "[";
            // The row's stored cells are walked alongside its positions.
            auto [next, end] = g.rowCells(r);
            for (int c = 0; c < g.width(); ++c) {
                if (c)
                    out += ", ";
                if (next < end && g.cellColumns_[next] == c) {
                    appendJsonString(out, cellText(g.cellValues_[next], g.column(c), g.date1904()));
                    ++next;
                } else {
                    out += emptyTexts[std::size_t(c)];
                }
            }
            out += ']';
            writePiece(out);
            out.clear();
        }
        out += "]}";
    }
    out += "]}";
    writePiece(out);
}

QByteArray dumpWorkbookJson(const Workbook &wb)
{
    QByteArray json;
    writeWorkbookJson(wb, [&](const std::string &piece) { json.append(piece.data(), int(piece.size())); });
    return json;
}

} // namespace tabrix
