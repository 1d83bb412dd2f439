#include "inspect.h"

#include "format.h"
#include "ordered_work.h"
#include "stop.h"
#include "workbook.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace tabrix {

namespace {

const QString kFoundHeader = QStringLiteral("<font color=#E13661 size=5>检索到IDS单号信息如下:</font>");
const QString kStartHeader = QStringLiteral("<font color=#E13661 size=5>开始进行拼命检查</font>");
const QString kClosingLine = QStringLiteral(
    "<font color=orange size=6>^_^ 开心，所有单号都检查完成了，VEMA 提醒您记得和载荷专家一起研究是否需要更正 IDS "
    "中的上面可能错误哦！^_^</font>");
const QString kNothingFound = QStringLiteral(
    "<font color=red>没有检索到单号为'25', '27.1', '27.2', '27.3', '27.4', '29', '30', '31'的IDS表</font>");

QString repeated(const char *piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

QString nativeAbsolute(const QFileInfo &info)
{
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

// The folder's own files whose names end in "xls" (any letter case), sorted
// by name so that every run lists them the same way.
QFileInfoList xlsEntries(const QString &folder)
{
    const QFileInfoList all =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    QFileInfoList out;
    for (const QFileInfo &info : all) {
        if (info.fileName().endsWith(QLatin1String("xls"), Qt::CaseInsensitive))
            out << info;
    }
    std::sort(out.begin(), out.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return out;
}

void writeFoundTable(ReportSink &sink, const FoundForms &found)
{
    sink.line(kFoundHeader);
    sink.line(repeated("+*", 50));
    for (const auto &[form, path] : found) {
        sink.line(QStringLiteral("<font color=salmon>*   单号%1:路径'%2'</font>")
                      .arg(form.leftJustified(4, QLatin1Char(' ')), html_lt_gt(path)));
    }
    sink.line(repeated("+*", 50));
    sink.line(kStartHeader);
}

bool allFound(const FoundForms &found, const QStringList &forms)
{
    return std::all_of(forms.begin(), forms.end(), [&](const QString &f) { return found.count(f) > 0; });
}

// A workbook of the folder as the scan read it.
struct ScannedWorkbook {
    QString path;
    std::shared_ptr<const Workbook> workbook;
};

// Reads every entry once, on all cores; a failure is the one that reading
// the entries in order would meet first.
std::vector<ScannedWorkbook> readEntries(const QFileInfoList &entries)
{
    std::vector<ScannedWorkbook> read(std::size_t(entries.size()));
    for_each_index(int(entries.size()), [&](int i) {
        stop_point();
        const QString path = nativeAbsolute(entries[i]);
        read[std::size_t(i)] = {path, std::make_shared<const Workbook>(loadWorkbook(path))};
    });
    stop_point();
    return read;
}

// The workbooks of one step, taken out of the run's read workbooks.
FormWorkbooks workbooksOf(const FormWorkbooks &all, const QStringList &forms)
{
    FormWorkbooks mine;
    for (const QString &form : forms)
        mine[form] = all.at(form);
    return mine;
}

void runStep(ReportSink &sink, const FolderStep &step, const FormWorkbooks &workbooks, const Scope &scope,
             const Routing &routing)
{
    sink.line(repeated("=~", 50));
    if (step.joint.empty()) {
        const Workbook &wb = *workbooks.at(step.forms.first());
        just_do_it(sink, wb.path, wb, scope, routing);
        return;
    }
    const CheckContext context(sink, scope, workbooks);
    for (const JointCheck &joint : step.joint) {
        if (!joint.run)
            continue;
        stop_point();
        joint.run(context);
    }
}

} // namespace

FolderWorkbooks read_folder(const QString &folder)
{
    FolderWorkbooks out;
    for (ScannedWorkbook &entry : readEntries(xlsEntries(folder))) {
        if (const std::optional<QString> form = entry.workbook->formNumber()) {
            out.found[*form] = entry.path;
            out.workbooks[*form] = std::move(entry.workbook);
        }
    }
    return out;
}

FoundForms scan_folder(const QString &folder)
{
    return read_folder(folder).found;
}

void inspect(ReportSink &sink, const QString &folder, const Scope &scope, const Routing &routing)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists()) {
        sink.line(QStringLiteral("<font color=red>不存在路径: %1</font>")
                      .arg(html_lt_gt(folder.isEmpty() ? folder : nativeAbsolute(info))));
        return;
    }

    FolderWorkbooks read = read_folder(folder);
    if (read.found.empty()) {
        sink.line(kNothingFound);
        return;
    }
    writeFoundTable(sink, read.found);

    // Each step holds only its own workbooks, so a workbook is let go as
    // soon as the last step that needs it has ended.
    std::vector<std::function<void(ReportSink &)>> steps;
    for (const FolderStep &step : routing.folderSteps) {
        if (!allFound(read.found, step.forms))
            continue;
        steps.push_back([&step, &scope, &routing, workbooks = workbooksOf(read.workbooks, step.forms)](
                            ReportSink &out) mutable {
            runStep(out, step, workbooks, scope, routing);
            workbooks.clear();
        });
    }
    read.workbooks.clear();
    run_in_order(sink, steps);
    steps.clear();

    sink.line(repeated("~~", 50));
    sink.line(kClosingLine);
    sink.line(QStringLiteral("\n"));
}

} // namespace tabrix
