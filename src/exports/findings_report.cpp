/*
 * Writes a run's findings as a report file, with counts per form and the findings themselves.
 * write_findings_report picks the format from the file name: an HTML page is built in memory by
 * findings_html and saved through saveBytes and saveWhole, while a workbook goes through saveXlsx,
 * whose fillXlsx puts the cells in with XlsxWriter. Both outputs share count_by_form, the column
 * tables and the text helpers, so labels, counts and finding numbers agree between them. Failures
 * to write are worded by notWritten.
 */
#include "findings_report.h"

#include "errors.h"
#include "export_writing.h"
#include "platform.h"
#include "rich_text.h"
#include "whole_file.h"
#include "xlsx_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>

namespace tabrix {

namespace {

// A cell holds at most this many characters.
constexpr int kMaxCellChars = 32767;

const QString kNewText = QStringLiteral("新问题");
const QString kAcceptedText = QStringLiteral("已接受");

QString statusText(const Finding &f)
{
    return f.accepted ? kAcceptedText : kNewText;
}

QString formText(const QString &form)
{
    return form.isEmpty() ? QStringLiteral("？") : form + QStringLiteral("单");
}

QString workbookName(const Finding &f)
{
    return QFileInfo(f.place.workbook).fileName();
}

// Returned, not thrown, so callers write the throw themselves. Both texts go into one arg call: a
// %2 inside the path is then left alone instead of being replaced by the reason.
Failure notWritten(const QString &file, const QString &why)
{
    return Failure(QStringLiteral("检查报告没有写出：'%1'（%2）").arg(platform::native_path(file), why));
}

// Writes the report whole (write_whole_file): a failed write leaves an
// earlier report as it was, and a link of that name is replaced, never
// written through. `write` writes the content at the path it is given.
void saveWhole(const QString &file, const std::function<void(const QString &path)> &write)
{
    // The callback tells write_whole_file only true or false, so its Failure is kept here and
    // thrown again after the call. Left to fly, it could be caught below and wrapped in a second
    // notWritten text.
    std::optional<Failure> writing; // the write's own failure, told as it is
    try {
        write_whole_file(file, AtExistingName::Replace, [&](const QString &scratch) {
            try {
                write(scratch);
                return true;
            } catch (const Failure &f) {
                writing = f;
                return false;
            }
        });
    } catch (const Failure &f) {
        throw notWritten(file, f.description());
    }
    if (writing)
        throw *writing;
}

void saveBytes(const QString &file, const QByteArray &contents)
{
    saveWhole(file, [&](const QString &path) {
        QFile out(path);
        // QFile buffers, so a full disk may show only at flush; without that test a short file
        // could pass for a complete one. The Failure names the report, not the scratch path, and
        // out closes before the lambda returns.
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size() || !out.flush())
            throw notWritten(file, out.errorString());
    });
}

// ---- .xlsx ----------------------------------------------------------------

struct Column {
    const char *label;
    double width;
};
const Column kCountColumns[] = {{"单号", 10}, {"问题", 10}, {"新问题", 10}, {"已接受", 10}};
// The order is tied to FindingColumn, whose values are the column numbers: a column added or moved
// here must move there too, and in the cell list of findings_html.
const Column kFindingColumns[] = {{"序号", 6},  {"单号", 8},  {"工作簿", 34}, {"表单", 18},
                                  {"位置", 10}, {"问题", 100}, {"状态", 8}};
enum FindingColumn { Number, Form, Workbook, Sheet, PlaceColumn, Text, Status };

// The report's sheets and cells in the workbook, with its two formats.
class XlsxWriter {
public:
    // A format that could not be made stays null and is passed on so: the library then writes the
    // cell in its default format. The formats belong to the workbook and are gone once it closes.
    explicit XlsxWriter(XlsxWorkbook &workbook) : workbook_(workbook), xlsx_(workbook.library())
    {
        if (workbook_.get()) {
            header_ = xlsx_.workbookAddFormat(workbook_.get());
            if (header_)
                xlsx_.formatSetBold(header_);
            dimmed_ = xlsx_.workbookAddFormat(workbook_.get());
            if (dimmed_)
                xlsx_.formatSetFontColor(dimmed_, 0x808080);
        }
    }

    // rows is the number of rows below the header, which is also the index of the last row, as the
    // header is row 0. With 12 findings and 7 columns the filter spans A1 to G13. Null means no
    // sheet: the reason is noted in the workbook, and fillXlsx skips the sheet's cells.
    lxw_worksheet *sheet(const QString &name, const Column *columns, int count, int rows)
    {
        if (!workbook_.get())
            return nullptr;
        lxw_worksheet *ws = xlsx_.workbookAddWorksheet(workbook_.get(), name.toUtf8().constData());
        if (!ws) {
            note(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return nullptr;
        }
        for (int c = 0; c < count; ++c) {
            note(xlsx_.worksheetSetColumn(ws, lxw_col_t(c), lxw_col_t(c), columns[c].width, nullptr));
            text(ws, 0, c, QString::fromUtf8(columns[c].label), header_);
        }
        xlsx_.worksheetFreezePanes(ws, 1, 0);
        note(xlsx_.worksheetAutofilter(ws, 0, 0, lxw_row_t(rows), lxw_col_t(count - 1)));
        // Printed across, one page wide, the header on every page.
        xlsx_.worksheetSetLandscape(ws);
        xlsx_.worksheetFitToPages(ws, 1, 0);
        note(xlsx_.worksheetRepeatRows(ws, 0, 0));
        return ws;
    }

    void text(lxw_worksheet *ws, int row, int col, QString value, lxw_format *format = nullptr)
    {
        // A longer text is cut, not refused, so one long finding does not cost the whole report:
        // 40000 units become the first 32766 and the ellipsis, 32767 in all.
        if (value.size() > kMaxCellChars)
            value = value.left(kMaxCellChars - 1) + QStringLiteral("…");
        note(xlsx_.worksheetWriteString(ws, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), format));
    }

    void number(lxw_worksheet *ws, int row, int col, int value, lxw_format *format = nullptr)
    {
        note(xlsx_.worksheetWriteNumber(ws, lxw_row_t(row), lxw_col_t(col), value, format));
    }

    // A cell that opens `link`, showing `shown`; a link the library cannot
    // take (too long) leaves the text alone.
    void link(lxw_worksheet *ws, int row, int col, const QString &link, const QString &shown)
    {
        // This error is not noted, since a noted error would make close report the whole workbook
        // as failed.
        const lxw_error e = xlsx_.worksheetWriteUrl(ws, lxw_row_t(row), lxw_col_t(col), link.toUtf8().constData(),
                                                    nullptr, shown.toUtf8().constData(), nullptr);
        if (e != LXW_NO_ERROR)
            text(ws, row, col, shown);
    }

    lxw_format *dimmed() const { return dimmed_; }
    void activate(lxw_worksheet *ws) { xlsx_.worksheetActivate(ws); }

private:
    void note(lxw_error e) { workbook_.note(e); }

    XlsxWorkbook &workbook_;
    const XlsxLibrary &xlsx_;
    lxw_format *header_ = nullptr;
    lxw_format *dimmed_ = nullptr;
};

void fillXlsx(XlsxWorkbook &workbook, const FindingsReport &report)
{
    XlsxWriter out(workbook);
    const std::vector<FormCount> counts = count_by_form(report.findings);
    if (lxw_worksheet *ws = out.sheet(countsSheetName(), kCountColumns, int(std::size(kCountColumns)),
                                      int(counts.size()) + 1)) {
        int row = 1;
        FormCount total{QStringLiteral("合计")};
        for (const FormCount &c : counts) {
            out.text(ws, row, 0, formText(c.form));
            out.number(ws, row, 1, c.found);
            out.number(ws, row, 2, c.found - c.accepted);
            out.number(ws, row, 3, c.accepted);
            total.found += c.found;
            total.accepted += c.accepted;
            ++row;
        }
        out.text(ws, row, 0, total.form);
        out.number(ws, row, 1, total.found);
        out.number(ws, row, 2, total.found - total.accepted);
        out.number(ws, row, 3, total.accepted);
    }
    if (lxw_worksheet *ws = out.sheet(findingsSheetName(), kFindingColumns, int(std::size(kFindingColumns)),
                                      int(report.findings.size()))) {
        out.activate(ws); // the report opens at its findings
        int row = 1;
        for (const Finding &f : report.findings) {
            // Accepted findings are shown grey, as the pane shows them.
            lxw_format *format = f.accepted ? out.dimmed() : nullptr;
            // row doubles as the finding's number, since the header takes row 0; findings_html
            // arrives at the same numbers.
            out.number(ws, row, Number, row, format);
            out.text(ws, row, Form, formText(f.form), format);
            out.text(ws, row, Workbook, workbookName(f), format);
            out.text(ws, row, Sheet, f.place.hasSheet() ? f.place.sheet : QString(), format);
            // A place without a workbook gets no link, and its cell stays empty.
            if (const std::optional<QString> target = spreadsheet_link(f.place))
                out.link(ws, row, PlaceColumn, *target, report_place_text(f.place));
            out.text(ws, row, Text, f.text, format);
            out.text(ws, row, Status, statusText(f), format);
            ++row;
        }
    }
}

// Written whole, as saveWhole writes: an earlier report stays when this one
// fails, and a link of that name is replaced.
void saveXlsx(const QString &file, const FindingsReport &report)
{
    // Two kinds of failure end in the same notWritten text: a Failure thrown on the way, and a
    // missing path, where problem holds the library's message. written is declared outside the try
    // for that second test.
    const XlsxLibrary &xlsx = xlsx_library();
    XlsxWritten written;
    try {
        written = write_xlsx_file(xlsx, file, AtExistingName::Replace,
                                  [&](XlsxWorkbook &workbook) { fillXlsx(workbook, report); });
    } catch (const Failure &f) {
        throw notWritten(file, f.description());
    }
    if (!written.path)
        throw notWritten(file, written.problem);
}

// ---- .html ----------------------------------------------------------------

QString escaped(const QString &text)
{
    // The line-break tag goes in last: escaping after it would turn the tag into visible text.
    return cli::showControls(text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// html goes in as it is, so callers escape their text first. The single arg call fills the places
// in one pass, and a %1 in a cell's text stays as written.
QString htmlCell(const QString &html, const char *tag = "td")
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), html);
}

QString htmlRow(const QStringList &cells, const char *tag = "td")
{
    QString row = QStringLiteral("<tr>");
    for (const QString &c : cells)
        row += htmlCell(c, tag);
    return row + QStringLiteral("</tr>\n");
}

QString htmlHeader(const Column *columns, int count)
{
    QStringList labels;
    for (int c = 0; c < count; ++c)
        labels << QString::fromUtf8(columns[c].label);
    return htmlRow(labels, "th");
}

// The path is used as given: a relative one has no URI and shows as plain text. The link opens the
// workbook as a whole, while spreadsheet_link can also name sheet and cell.
QString htmlPlace(const Place &place)
{
    const QString shown = escaped(report_place_text(place));
    const std::optional<QString> uri = file_uri(place.workbook);
    if (!uri)
        return shown;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(uri->toHtmlEscaped(), shown);
}

const char kStyle[] =
    "body{font-family:sans-serif;margin:2em}"
    "table{border-collapse:collapse;margin-bottom:1.5em}"
    "th,td{border:1px solid #ccc;padding:4px 8px;text-align:left;vertical-align:top}"
    "th{background:#eee}"
    "tr.accepted td{color:#888}";

} // namespace

std::optional<ReportFormat> report_format_of(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return ReportFormat::Xlsx;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ReportFormat::Html;
    return std::nullopt;
}

// insert returns the position of the new entry, so a form's first finding is counted by the same
// two lines as later ones. Findings of forms A, B, A with the last one accepted give A with 2
// found and 1 accepted, then B with 1 and 0.
std::vector<FormCount> count_by_form(const std::vector<Finding> &findings)
{
    std::vector<FormCount> counts;
    for (const Finding &f : findings) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const FormCount &c) { return c.form == f.form; });
        if (it == counts.end())
            it = counts.insert(counts.end(), FormCount{f.form});
        ++it->found;
        it->accepted += f.accepted ? 1 : 0;
    }
    return counts;
}

std::optional<QString> spreadsheet_link(const Place &place)
{
    if (place.workbook.isEmpty())
        return std::nullopt;
    // A file URI on every system: the library's "external:" notation writes
    // a path with the separators of Windows, which no other system reads.
    const std::optional<QString> uri = file_uri(platform::native_path(QFileInfo(place.workbook).absoluteFilePath()));
    if (!uri)
        return std::nullopt;
    QString link = *uri;
    if (place.hasSheet()) {
        QString sheet = place.sheet;
        // A quote inside the quoted sheet name is written twice. A negative column is raised to 0,
        // column A, so sheet a'b with row 13 and no column gives #'a''b'!A13; without a row the
        // link leads to A1.
        sheet.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString cell = place.row > 0 ? columnLetters(std::max(place.column, 0)) + QString::number(place.row)
                                           : QStringLiteral("A1");
        link += QStringLiteral("#'%1'!%2").arg(sheet, cell);
    }
    return link;
}

QString report_place_text(const Place &place)
{
    if (place.row > 0)
        return place.cellName();
    return place.hasSheet() ? QStringLiteral("（整个表单）") : QStringLiteral("（整个工作簿）");
}

QByteArray findings_html(const FindingsReport &report)
{
    QString page = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                       // Nothing is fetched and nothing runs: the page stands alone.
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'\">\n"
                       "<title>IDS检查报告</title>\n<style>%1</style>\n</head>\n<body>\n<h1>IDS检查报告</h1>\n"
                       "<p>检查路径：%2</p>\n")
                       .arg(QLatin1String(kStyle), escaped(platform::native_path(report.checkedPath)));
    const std::vector<FormCount> counts = count_by_form(report.findings);
    page += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(countsSheetName());
    page += htmlHeader(kCountColumns, int(std::size(kCountColumns)));
    int found = 0, accepted = 0;
    for (const FormCount &c : counts) {
        page += htmlRow({escaped(formText(c.form)), QString::number(c.found), QString::number(c.found - c.accepted),
                         QString::number(c.accepted)});
        found += c.found;
        accepted += c.accepted;
    }
    page += htmlRow({QStringLiteral("合计"), QString::number(found), QString::number(found - accepted),
                     QString::number(accepted)});
    page += QStringLiteral("</table>\n");
    int number = 0;
    for (const FormCount &c : counts) {
        page += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(escaped(formText(c.form)));
        page += htmlHeader(kFindingColumns, int(std::size(kFindingColumns)));
        for (const Finding &f : report.findings) {
            // Counted before the skip, so the number is the finding's position in the whole run,
            // not in this table. With forms A, B, A the first table shows 1 and 3 and the second
            // shows 2. The count restarts at 0 for the next form, as each table walks the full
            // list again.
            ++number;
            if (f.form != c.form)
                continue;
            page += f.accepted ? QStringLiteral("<tr class=\"accepted\">") : QStringLiteral("<tr>");
            for (const QString &cell :
                 {QString::number(number), escaped(formText(f.form)), escaped(workbookName(f)),
                  escaped(f.place.hasSheet() ? f.place.sheet : QString()), htmlPlace(f.place), escaped(f.text),
                  statusText(f)})
                page += htmlCell(cell);
            page += QStringLiteral("</tr>\n");
        }
        number = 0;
        page += QStringLiteral("</table>\n");
    }
    page += QStringLiteral("</body>\n</html>\n");
    return page.toUtf8();
}

void write_findings_report(const QString &file, const FindingsReport &report)
{
    // A name with another ending is refused before a file is opened, so nothing on disk changes.
    const std::optional<ReportFormat> format = report_format_of(file);
    if (!format)
        throw notWritten(file, QStringLiteral("文件名须以 .xlsx 或 .html 结尾"));
    if (*format == ReportFormat::Html)
        saveBytes(file, findings_html(report));
    else
        saveXlsx(file, report);
}

} // namespace tabrix
