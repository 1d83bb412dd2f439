/*
 * Drives the exports from a path the user chose to the closing line in the report. run_export
 * wraps a driver in the failure boundary; the driver classifies the path, scans it if it is a
 * folder, and passes the export an ExportEnvironment from which it gets its workbooks. The two
 * form-31 drivers share one body and accept a single workbook or a folder, while the form-27
 * driver needs a folder holding all four forms. A Failure thrown on the way passes through the
 * drivers, so the text they would print after that point, closing included, does not appear.
 */
#include "export_run.h"
#include "line_text.h"
#include "background_release.h"

#include "errors.h"
#include "export.h"
#include "failure_boundary.h"
#include "folder_scan.h"
#include "format.h"
#include "path_kind.h"

#include <QFileInfo>
#include <exception>
#include <new>

namespace tabrix {

namespace {

const QString kSpacer = QStringLiteral("\n");
const QString kFoundHeader = QStringLiteral("<font color=blue size=5>检索到IDS单号信息如下:</font>");
const QString kStartHeader = QStringLiteral("<font color=blue size=5>开始提取信息</font>");
const QString kSuccessClosing =
    QStringLiteral("<font color=orange size=6>^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^</font>");
const QString kFailureClosing =
    QStringLiteral("<font color=red size=6>v_v 不开心，信息提取未完成，重新开始吧！v_v</font>");
const QString kNothingFound = QStringLiteral(
    "<font color=red>没有检索到单号为'25', '27.1', '27.2', '27.3', '27.4', '29', '30', '31'的IDS表</font>");

// Repeats the piece 50 times, so a two-character piece such as "+*" gives a line of 100
// characters. fromLatin1 limits pieces to Latin-1 text.
QString rule(const char *piece)
{
    return QString::fromLatin1(piece).repeated(50);
}

void missingPath(ReportSink &sink, const QString &path)
{
    sink.plainLine(line_text(u"<font color=red>不存在路径: %1</font>").arg(path));
}

// Reads the folder once and lists what it found; nothing after the line
// that says the folder holds no IDS workbook.
std::optional<FolderWorkbooks> scanAndList(ReportSink &sink, const QString &folder)
{
    FolderWorkbooks read = read_folder(folder);
    const FoundForms &found = read.found;
    if (found.empty()) {
        sink.plainLine(kNothingFound);
        return std::nullopt;
    }
    sink.plainLine(kFoundHeader);
    sink.plainLine(rule("+*"));
    // Padding to four characters lines up the short form numbers with the long ones: "31" becomes
    // "31  ", as wide as "27.1". Both values go into one arg call, so a "%1" or "%2" inside a path
    // is not taken for a placeholder.
    for (const auto &[form, path] : found) {
        sink.plainLine(line_text(u"<font color=salmon>*   单号%1:路径'%2'</font>")
                           .arg(form.leftJustified(4, QLatin1Char(' ')), path));
    }
    sink.plainLine(rule("+*"));
    return read;
}

// The exports' view of the workbooks the folder scan has read.
ExportEnvironment scannedWorkbooks(const FormWorkbooks &read)
{
    ExportEnvironment env;
    // The lambda holds its own copy of the collection, so the environment does not depend on the
    // caller's `read` staying alive.
    env.workbookAt = [read](const QString &path) {
        for (const auto &[form, wb] : read)
            if (wb->path == path)
                return wb;
        // Paths are compared as exact strings, so an export must ask with the path the scan
        // recorded; another spelling of the same file ends here.
        throw Failure(line_text(u"内部错误：导出没有读取'%1'").arg(path));
    };
    return env;
}

// One chosen workbook, read once when the export first asks for it.
ExportEnvironment chosenWorkbook()
{
    ExportEnvironment env;
    // The captured pointer starts null and is filled by the first call, hence `mutable`. Later
    // calls return that workbook without looking at `path`, so this environment suits only an
    // export that reads a single workbook. If loading throws, the pointer stays null and the next
    // call tries again.
    env.workbookAt = [read = std::shared_ptr<const Workbook>()](const QString &path) mutable {
        if (!read)
            read = share_workbook(loadWorkbook(path));
        return read;
    };
    return env;
}

void closing(ReportSink &sink, bool done)
{
    sink.plainLine(kSpacer);
    sink.plainLine(done ? kSuccessClosing : kFailureClosing);
    sink.plainLine(kSpacer);
}

using Form31Export = int (*)(ReportSink &, const QString &, const ExportEnvironment &);

// A missing path or a folder without IDS workbooks returns early with no closing text. A folder
// that has workbooks but no form 31 goes on to the failure closing, because `done` is still 0.
void exportForm31(ReportSink &sink, const QString &ids_dir, Form31Export run)
{
    sink.plainLine(kSpacer);
    const ChosenKind kind = chosen_path_kind(ids_dir);
    int done = 0;
    if (kind == ChosenKind::File) {
        done = run(sink, ids_dir, chosenWorkbook());
    } else if (kind == ChosenKind::Nothing) {
        missingPath(sink, ids_dir);
        return;
    } else {
        const std::optional<FolderWorkbooks> read = scanAndList(sink, ids_dir);
        if (!read)
            return;
        // The iterator points into `read`, which must therefore outlive the export call below.
        const auto form31 = read->found.find(QStringLiteral("31"));
        if (form31 != read->found.end()) {
            sink.plainLine(kStartHeader);
            sink.plainLine(rule("=~"));
            done = run(sink, form31->second, scannedWorkbooks(read->workbooks));
            sink.plainLine(rule("~~"));
        } else {
            sink.plainLine(QStringLiteral("<font color=red size=6>没有找到31单，请重新选择31单或包含31单的文件夹路径</font>"));
        }
    }
    closing(sink, done == 1);
}

} // namespace

void do_export_ccsds_payload_info(ReportSink &sink, const QString &ids_dir)
{
    exportForm31(sink, ids_dir, export_ccsds_payload_info);
}

void do_export_31_pagenum_info(ReportSink &sink, const QString &ids_dir)
{
    exportForm31(sink, ids_dir, export_31_page_num);
}

void do_export_27_pagenum_info(ReportSink &sink, const QString &ids_dir)
{
    sink.plainLine(kSpacer);
    const ChosenKind kind = chosen_path_kind(ids_dir);
    if (kind == ChosenKind::File) {
        sink.plainLine(QStringLiteral("<font color=red>请选择包含27.1、27.2、27.3、27.4单的文件夹</font>"));
        return;
    }
    if (kind == ChosenKind::Nothing) {
        missingPath(sink, ids_dir);
        return;
    }
    const std::optional<FolderWorkbooks> read = scanAndList(sink, ids_dir);
    if (!read)
        return;
    const FoundForms *found = &read->found;
    const QStringList forms = {QStringLiteral("27.1"), QStringLiteral("27.2"), QStringLiteral("27.3"),
                               QStringLiteral("27.4")};
    // All four forms must be present before the at() calls below, which would throw
    // std::out_of_range for an absent one.
    for (const QString &form : forms) {
        if (!found->count(form)) {
            sink.plainLine(QStringLiteral("<font color=red>请确认27.1、27.2、27.3、27.4单都存在！</font>"));
            return;
        }
    }
    sink.plainLine(kStartHeader);
    sink.plainLine(rule("=~"));
    export_27_page_num(sink, found->at(forms[0]), found->at(forms[1]), found->at(forms[2]), found->at(forms[3]),
                       scannedWorkbooks(read->workbooks));
    sink.plainLine(rule("~~"));
    // Success needs no check of the returned value: the export returns 1 when it completes and
    // otherwise throws, which skips this line.
    closing(sink, true);
}

// Matching is exact and case-sensitive; "Page31" or an empty name gives nullopt, which the caller
// has to handle.
std::optional<ExportKind> export_kind_named(const QString &name)
{
    if (name == QLatin1String("ccsds"))
        return ExportKind::CcsdsPayload;
    if (name == QLatin1String("page31"))
        return ExportKind::Page31;
    if (name == QLatin1String("page27"))
        return ExportKind::Page27;
    return std::nullopt;
}

// Completed means that the driver returned, not that files were written: a missing path or a
// refused workbook is reported in the sink and still ends as Completed.
ExportRunEnd run_export(ReportSink &sink, const std::function<void()> &driver)
{
    return run_to_failure_line(sink, u"导出", driver) ? ExportRunEnd::Completed : ExportRunEnd::Failed;
}

ExportRunEnd run_export(ReportSink &sink, ExportKind kind, const QString &ids_dir)
{
    // The lambda captures by reference, which holds because the driver runs within this call.
    return run_export(sink, [&] {
        switch (kind) {
        case ExportKind::CcsdsPayload:
            do_export_ccsds_payload_info(sink, ids_dir);
            break;
        case ExportKind::Page31:
            do_export_31_pagenum_info(sink, ids_dir);
            break;
        case ExportKind::Page27:
            do_export_27_pagenum_info(sink, ids_dir);
            break;
        }
    });
}

} // namespace tabrix
