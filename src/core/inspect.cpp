#include "inspect.h"

#include "format.h"
#include "line_text.h"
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

void writeFoundTable(ReportSink &sink, const FoundForms &found)
{
    sink.line(kFoundHeader);
    sink.line(repeated("+*", 50));
    for (const auto &[form, path] : found) {
        sink.line(line_text(u"<font color=salmon>*   单号%1:路径'%2'</font>")
                      .arg(form.leftJustified(4, QLatin1Char(' ')), path));
    }
    sink.line(repeated("+*", 50));
    sink.line(kStartHeader);
}

bool allFound(const FoundForms &found, const QStringList &forms)
{
    return std::all_of(forms.begin(), forms.end(), [&](const QString &f) { return found.count(f) > 0; });
}

// The workbooks of one step, taken out of the run's read workbooks.
FormWorkbooks workbooksOf(const FormWorkbooks &all, const QStringList &forms)
{
    // at() throws for a form that has no workbook, so the step must have passed allFound first.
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
    // The joint checks of a step do not depend on each other: they run side
    // by side, their lines in their order.
    std::vector<std::function<void(ReportSink &)>> checks;
    for (const JointCheck &joint : step.joint) {
        if (!joint.run)
            continue;
        checks.push_back([&joint, &scope, &workbooks](ReportSink &out) {
            stop_point();
            joint.run(CheckContext(out, scope, workbooks));
        });
    }
    run_in_order(sink, checks);
}

} // namespace

void inspect(ReportSink &sink, const QString &folder, const Scope &scope, const Routing &routing)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists()) {
        sink.line(line_text(u"<font color=red>不存在路径: %1</font>")
                      .arg(folder.isEmpty() ? folder : native_absolute_path(info)));
        return;
    }

    FolderWorkbooks read = read_folder(folder);
    if (read.found.empty()) {
        sink.line(kNothingFound);
        return;
    }
    writeFoundTable(sink, read.found);
    for (const auto &[form, path] : read.found)
        sink.workbookForm(path, form);

    // Each step holds only its own workbooks, so a workbook is let go as
    // soon as the last step that needs it has ended.
    std::vector<std::function<void(ReportSink &)>> steps;
    // The checks of one form take about as long as its workbook has cells;
    // the joint checks are short.
    std::vector<std::size_t> stepWork;
    std::vector<const FolderStep *> stepsRun;
    for (const FolderStep &step : routing.folderSteps) {
        if (!allFound(read.found, step.forms))
            continue;
        stepsRun.push_back(&step);
        stepWork.push_back(step.joint.empty() ? read.workbooks.at(step.forms.first())->cellCount() : 0);
        steps.push_back([&step, &scope, &routing, workbooks = workbooksOf(read.workbooks, step.forms)](
                            ReportSink &out) mutable {
            runStep(out, step, workbooks, scope, routing);
            workbooks.clear();
        });
    }
    read.workbooks.clear();
    const int stepCount = int(steps.size());
    run_in_order(sink, steps, run_threads(), largest_first(stepWork), [&](int i) {
        sink.progress({i + 1, stepCount, stepsRun[std::size_t(i)]->forms});
    });
    steps.clear();

    sink.line(repeated("~~", 50));
    sink.line(kClosingLine);
    sink.line(QStringLiteral("\n"));
}

} // namespace tabrix
