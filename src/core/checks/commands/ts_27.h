#pragma once
// Tools shared by the whole-workbook and joint checks of the command forms
// 27.1-27.4: the header cells, the cleaning of carriage returns and spaces,
// the guards that refuse a wrong file or form, and the reading of one
// workbook's injection codes with their command data lengths.
#include "report.h"
#include "header_cells.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tabrix {
struct Workbook;
class SheetGrid;
} // namespace tabrix

namespace tabrix::ts_27 {

// The header cells of a command sheet.
using namespace form27;


// The cell text of a header cell; fails when the grid is too short.
QString headerText(const SheetGrid &grid, HeaderCell cell);

// Removes every carriage return (U+000D) or every space (U+0020) from
// `text`; true when there was one.
bool removeCarriageReturns(QString &text);
bool removeSpaces(QString &text);

// Number of characters, a character outside the Basic Multilingual Plane
// counting once.
int characterCount(const QString &text);

// True when `text` is not empty and holds only the ASCII digits 0-9.
bool isDecimalDigits(const QString &text);

// A header field or value that cleaning left empty cannot be judged by its
// last character; the run ends with a failure naming `what`.
void requireNotEmptyAfterCleaning(const QString &text, const QString &what);
// The same, with `what` made only for the failure.
void requireNotEmptyAfterCleaning(const QString &text, const std::function<QString()> &what);

// A place of its own for lines of the joint checks: a workbook, a sheet and
// a cell or row of it.
Place placeIn(const Workbook &wb, int sheetIndex, CellRef cell = {});
// A whole workbook, no sheet.
inline Place wholeWorkbook(const QString &path) { return Place{path, {}, -1, 0, -1}; }

// ---------------------------------------------------------------------------
// Guards at the start of the whole-workbook checks.

// Reports "请确认'{path}'是否为excel文件" and returns true when the file name
// does not end in ".xls".
bool refuseNonXls(ReportSink &sink, const QString &path);

// Reports "请确认是否是{expected}单，这里检查到是{form}单" and returns true when
// the workbook's form number is not one of `accepted`.
bool refuseForm(ReportSink &sink, const Workbook &wb, const QStringList &accepted, const QString &expected);

// Both guards in their order: the file name, then the form.
bool refuseWorkbook(ReportSink &sink, const Workbook &wb, const QStringList &accepted, const QString &expected);

// The command forms 27.1 to 27.4.
const QStringList &commandForms();

// The injection code of a sheet, cleaned of carriage returns and spaces.
// When the cell is empty, reports "sheet:'{sheet}'的注入代号'nan'为空" and
// returns nothing: the caller ends its check. With `reportCleaning`, the
// removals are reported as "注入代号'{code}'中包含有换行符" / "...空格", each
// quoting the code after its removal.
std::optional<QString> sheetInjectionCode(ReportSink &sink, const SheetGrid &grid, bool reportCleaning);

// Walks the sheets of a command workbook in order, each under its own sheet
// place, and calls `visit` with the sheet's index, grid and injection code
// (see sheetInjectionCode). A sheet that is not 47 columns wide is reported
// as "不是正确的IDS表格", and a sheet without an injection code as above; either
// ends the walk. Returns true when every sheet was visited.
using CommandSheetVisitor = std::function<void(int index, const SheetGrid &grid, const QString &code)>;
bool forEachCommandSheet(ReportSink &sink, const Workbook &wb, bool reportCleaning,
                         const CommandSheetVisitor &visit);

// ---------------------------------------------------------------------------
// The code mapping of one workbook: injection code -> command data length,
// both cleaned. Codes keep the order of their first sheet; a later sheet
// with the same code replaces the length (and the place).

struct CodeLength {
    QString code;
    QString length;
    int sheetIndex = -1; // the sheet that gave the length
};

class CodeMapping {
public:
    void set(const QString &code, const QString &length, int sheetIndex);
    void remove(const QString &code);
    const CodeLength *find(const QString &code) const;
    bool contains(const QString &code) const { return find(code) != nullptr; }
    const std::vector<CodeLength> &entries() const { return entries_; }

private:
    std::vector<CodeLength> entries_;
    QHash<QString, std::size_t> indexOf_; // code -> position in entries_
};

// Reads the code mapping of a command workbook, reporting empty codes and
// lengths, their carriage returns and spaces, and lengths without a final
// "H"; the lines name the workbook's form number. A sheet that is not 47
// columns wide is reported as "不是正确的IDS表格" and gives nothing: the
// caller ends its check. Lines carry the workbook's own place.
std::optional<CodeMapping> get_codename_data_len(ReportSink &sink, const Workbook &wb);

} // namespace tabrix::ts_27
