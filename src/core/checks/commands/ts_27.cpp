/*
 * Reads and cleans the header fields of command sheets, refuses workbooks of the wrong kind, and
 * collects the data length that belongs to each injection code. Cleaning edits the caller's text
 * in place and tells whether anything was removed, so the caller decides whether to write a line.
 * Empty cells are recognised on the text before cleaning. CodeMapping keeps an ordered list of
 * entries and an index from code to position, and the two must change together.
 */
#include "checks/commands/ts_27.h"
#include "line_text.h"
#include "form_sheets.h"

#include "checks/commands/hex_text.h"
#include "errors.h"
#include "format.h"
#include "workbook.h"
#include "workbook.h"

#include <algorithm>

namespace tabrix::ts_27 {

namespace {

const QString kNan = QStringLiteral("nan");

bool removeAll(QString &text, QChar c)
{
    const int before = text.size();
    text.remove(c);
    return text.size() != before;
}

} // namespace

QString headerText(const SheetGrid &grid, HeaderCell cell)
{
    return grid.metadata(cell.row, cell.column);
}

bool removeCarriageReturns(QString &text)
{
    return removeAll(text, QLatin1Char('\r'));
}

bool removeSpaces(QString &text)
{
    return removeAll(text, QLatin1Char(' '));
}

int characterCount(const QString &text)
{
    // A surrogate pair counts once, so "A" followed by one pair is three units but two characters.
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool isDecimalDigits(const QString &text)
{
    // all_of is true for an empty range, hence the separate test. The range comparison admits
    // ASCII digits only, unlike QChar::isDigit.
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(),
                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void requireNotEmptyAfterCleaning(const QString &text, const QString &what)
{
    requireNotEmptyAfterCleaning(text, [&] { return what; });
}

// `what` is called only on failure, so callers can pass a costly description at no cost in the
// normal case.
void requireNotEmptyAfterCleaning(const QString &text, const std::function<QString()> &what)
{
    if (text.isEmpty())
        throw Failure(line_text(u"%1去掉换行符和空格后为空，无法检查其最后一个字符").arg(what()));
}

Place placeIn(const Workbook &wb, int sheetIndex, CellRef cell)
{
    return sheetPlace(wb, sheetIndex).at(cell);
}

bool refuseNonXls(ReportSink &sink, const QString &path)
{
    return !acceptXlsPath(sink, path, RefusalLook::Finding, sink.context());
}

bool refuseWorkbook(ReportSink &sink, const Workbook &wb, const QStringList &accepted, const QString &expected)
{
    // The path is judged first, and a refused path skips the form test, so the form line is not
    // added to it.
    return refuseNonXls(sink, wb.path) || refuseForm(sink, wb, accepted, expected);
}

bool refuseForm(ReportSink &sink, const Workbook &wb, const QStringList &accepted, const QString &expected)
{
    // True means refused. A workbook without a form number is refused too and quoted as "None".
    const std::optional<QString> form = wb.formNumber();
    if (form && accepted.contains(*form))
        return false;
    sink.line(line_text(u"请确认是否是%1单，这里检查到是%2单")
                  .arg(expected, form.value_or(QStringLiteral("None"))));
    return true;
}

const QStringList &commandForms()
{
    static const QStringList forms{QStringLiteral("27.1"), QStringLiteral("27.2"), QStringLiteral("27.3"),
                                   QStringLiteral("27.4")};
    return forms;
}

std::optional<QString> sheetInjectionCode(ReportSink &sink, const SheetGrid &grid, bool reportCleaning)
{
    QString code = headerText(grid, kInjectionCode);
    const CellRef at = kInjectionCode.ref();
    if (isEmptyCellText(code)) {
        sink.line(line_text(u"sheet:'%1'的注入代号'%2'为空").arg(grid.name(), code), at);
        return std::nullopt;
    }
    // The removal must stand on the left of &&: the code has to be cleaned even when
    // reportCleaning is false. The line quotes the code as already cleaned.
    if (removeCarriageReturns(code) && reportCleaning)
        sink.line(line_text(u"注入代号'%1'中包含有换行符").arg(code), at);
    if (removeSpaces(code) && reportCleaning)
        sink.line(line_text(u"注入代号'%1'中包含有空格").arg(code), at);
    return code;
}

bool forEachCommandSheet(ReportSink &sink, const Workbook &wb, bool reportCleaning,
                         const CommandSheetVisitor &visit)
{
    // A sheet without a code has had its line from sheetInjectionCode; it is not visited, and the
    // walk is told false.
    return forEachFormSheet(sink, wb, [&](int index, const SheetGrid &grid, const Place &) {
        const std::optional<QString> code = sheetInjectionCode(sink, grid, reportCleaning);
        if (code)
            visit(index, grid, *code);
        return code.has_value();
    });
}

// ---------------------------------------------------------------------------

void CodeMapping::set(const QString &code, const QString &length, int sheetIndex)
{
    // A repeated code keeps its place in the list but takes the length and sheet of the latest
    // call.
    const auto known = indexOf_.constFind(code);
    if (known != indexOf_.constEnd()) {
        entries_[*known].length = length;
        entries_[*known].sheetIndex = sheetIndex;
        return;
    }
    indexOf_.insert(code, entries_.size());
    entries_.push_back({code, length, sheetIndex});
}

void CodeMapping::remove(const QString &code)
{
    if (!indexOf_.remove(code))
        return;
    // Erasing moves later entries forward, so their positions are written anew. After removing B
    // from A, B, C, the index of C goes from 2 to 1; a stale index would make find return the
    // wrong entry or run past the end.
    std::erase_if(entries_, [&](const CodeLength &entry) { return entry.code == code; });
    for (std::size_t i = 0; i < entries_.size(); ++i)
        indexOf_[entries_[i].code] = i;
}

const CodeLength *CodeMapping::find(const QString &code) const
{
    // The pointer leads into entries_, so it should not be kept across a later set or remove.
    const auto known = indexOf_.constFind(code);
    return known == indexOf_.constEnd() ? nullptr : &entries_[*known];
}

std::optional<CodeMapping> get_codename_data_len(ReportSink &sink, const Workbook &wb)
{
    const QString form = wb.formNumber().value_or(QStringLiteral("None"));
    CodeMapping mapping;
    const bool walked = forEachFormSheet(sink, wb, [&](int n, const SheetGrid &grid, const Place &sheetPlace) {
        const Place codePlace = sheetPlace.at(kInjectionCode.ref());
        const Place lengthPlace = sheetPlace.at(kCommandDataLength.ref());
        QString code = headerText(grid, kInjectionCode);
        QString length = headerText(grid, kCommandDataLength);
        // An empty cell gives a line but does not end the sheet: the remaining rules still run on
        // its text.
        if (isEmptyCellText(code))
            sink.line(line_text(u"%1单的sheet%2的注入代号'%3'为空").arg(form).arg(n + 1).arg(code), codePlace);
        if (isEmptyCellText(length))
            sink.line(line_text(u"%1单的sheet%2的指令数据长度'%3'为空").arg(form).arg(n + 1).arg(length),
                      lengthPlace);

        // The code is cleaned before the length is judged, because lengthPrefix quotes it and it
        // becomes the key of the mapping.
        if (removeCarriageReturns(code))
            sink.line(line_text(u"%1单的注入代号'%2'中包含有换行符").arg(form, code), codePlace);
        if (removeSpaces(code))
            sink.line(line_text(u"%1单的注入代号'%2'中包含有空格").arg(form, code), codePlace);

        // Made only for a line or a failure: most lengths break no rule.
        const auto lengthPrefix = [&]() -> QString { return line_text(u"%1单的注入代号'%2'的指令数据长度'").arg(form, code); };
        if (removeCarriageReturns(length))
            sink.line(lengthPrefix() + line_text(u"%1'包含有换行符").arg(length), lengthPlace);
        if (removeSpaces(length))
            sink.line(lengthPrefix() + line_text(u"%1'包含有空格").arg(length), lengthPlace);

        // lengthPrefix ends with an opening quote for the length. The failure quotes no length, so
        // that quote is chopped off.
        requireNotEmptyAfterCleaning(length, [&] { return lengthPrefix().chopped(1); });
        if (!hex_text::endsWithH(length))
            sink.line(lengthPrefix() + line_text(u"%1'结尾不是'H'").arg(length), lengthPlace);

        // A length without the final "H" is stored all the same, after its line. For a code found
        // on several sheets the last sheet wins.
        mapping.set(code, length, n);
        return true;
    });
    if (!walked)
        return std::nullopt;
    // Sheets whose code reads "nan" share one entry during the walk; it is dropped here so that no
    // caller takes it for a real code.
    mapping.remove(kNan);
    return mapping;
}

} // namespace tabrix::ts_27
