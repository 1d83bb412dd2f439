#pragma once
// The findings report: a run's findings as a file for the people who go
// through them, an .xlsx workbook (a sheet of counts per form, then one row
// per finding whose place opens the workbook at its cell) or one
// self-contained .html page. Banners and closing lines are not findings.
#include "accepted_findings.h"

#include <QString>
#include <optional>
#include <vector>

namespace tabrix {

struct FindingsReport {
    QString checkedPath; // the folder or workbook checked
    std::vector<Finding> findings; // in run order
};

enum class ReportFormat { Xlsx, Html };
// The format a report file's name asks for (".xlsx", ".html" or ".htm", in
// any letter case), or nothing.
std::optional<ReportFormat> report_format_of(const QString &file);

// The sheet names of the .xlsx report.
inline QString countsSheetName() { return QStringLiteral("各单统计"); }
inline QString findingsSheetName() { return QStringLiteral("问题列表"); }

// Findings per form, in the order the forms first appear.
struct FormCount {
    QString form;
    int found = 0;
    int accepted = 0;
};
std::vector<FormCount> count_by_form(const std::vector<Finding> &findings);

// Where a finding's place cell leads in a spreadsheet program: the workbook,
// then "#'sheet'!Z13" (column A for a row), in the library's "external:"
// notation. Nothing for a place without a workbook.
std::optional<QString> spreadsheet_link(const Place &place);

// The place as the report shows it: "Z13", "第13行", or "（整个工作簿）".
QString report_place_text(const Place &place);

// The .html page.
QByteArray findings_html(const FindingsReport &report);

// Writes the report in the format its name asks for, through a temporary
// file renamed over `file`. Throws Failure when it cannot.
void write_findings_report(const QString &file, const FindingsReport &report);

} // namespace tabrix
