#include "run.h"

#include "background_release.h"
#include "form_sheets.h"
#include "format.h"
#include "line_text.h"
#include "ordered_work.h"
#include "stop.h"
#include "workbook.h"

#include <algorithm>
#include <functional>

namespace tabrix {

namespace {

// The routing as the check families register it: the forms each one checks,
// and the steps of a folder run taken by their rank.
Routing buildStandardRouting()
{
    Routing r;
    std::vector<FolderStepEntry> steps;
    for (FamilyEntries &family : all_families()) {
        for (auto &[form, checks] : family.forms)
            r.forms[form] = std::move(checks);
        steps.insert(steps.end(), family.folderSteps.begin(), family.folderSteps.end());
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const FolderStepEntry &a, const FolderStepEntry &b) { return a.rank < b.rank; });
    for (FolderStepEntry &step : steps)
        r.folderSteps.push_back({std::move(step.forms), std::move(step.joint)});
    return r;
}

// The form's checks as pieces that do not depend on each other: the
// per-sheet check over runs of consecutive sheets, then each workbook-wide
// check that its switch lets run. They run on all cores; their lines reach
// the sink in this order, as if one ran after the other.
void runFormChecks(ReportSink &sink, const QString &path, const Workbook &wb, const QString &form,
                   const Scope &scope, const FormChecks &checks)
{
    std::vector<std::function<void(ReportSink &)>> pieces;
    // Findings of this workbook's checks carry its path, and those of a
    // per-sheet check also the sheet at work.
    const auto inWorkbook = [&](auto work) {
        return [&path, &wb, &form, &scope, work](ReportSink &out) {
            const PlaceScope atWorkbook(out, path);
            const CheckContext context(out, scope, wb, form);
            work(context);
        };
    };
    const int count = int(wb.sheets.size());
    if (checks.perSheet && count > 0) {
        // A few runs of sheets per thread, so that a slow run does not keep
        // the other threads waiting.
        const int runs = std::min(count, 4 * run_threads());
        for (int r = 0; r < runs; ++r) {
            const int begin = int(qint64(count) * r / runs), end = int(qint64(count) * (r + 1) / runs);
            pieces.push_back(inWorkbook([&checks, begin, end](const CheckContext &context) {
                for (int i = begin; i < end; ++i) {
                    stop_point();
                    const PlaceScope atSheet(context.sink, i, context.sheetNames()[i]);
                    checks.perSheet(context, i);
                }
            }));
        }
    }
    for (const WorkbookWideCheck &c : checks.workbookWide) {
        const bool switchedOn = c.gate == nullptr || scope.*c.gate;
        if (c.run && switchedOn) {
            pieces.push_back(inWorkbook([&c](const CheckContext &context) {
                stop_point();
                c.run(context);
            }));
        }
    }
    run_in_order(sink, pieces);
}

void checkWorkbook(ReportSink &sink, const QString &path, const Workbook &wb, const Scope &scope,
                   const Routing &routing)
{
    const int count = int(wb.sheets.size());
    const std::optional<QString> form = wb.formNumber();
    const auto route = form ? routing.forms.find(*form) : routing.forms.end();
    if (route == routing.forms.end()) {
        sink.line(line_text(u"<font color=red>请确认是否是25单、27.1单、27.2单、27.3单、27.4单、30单或31单，"
                            u"这里检查到是%1单</font>")
                      .arg(form.value_or(QStringLiteral("None"))));
        return;
    }

    sink.workbookForm(path, *form);
    sink.line(QStringLiteral("<font color=#fba9d5 size=5>正在处理%1单，共有%2个表单</font>").arg(*form).arg(count));

    runFormChecks(sink, path, wb, *form, scope, route->second);

    sink.line(QStringLiteral("<font color=#03F0D4 size=5>检查%1单完成！</font>").arg(*form));
}

} // namespace

const Routing &Routing::standard()
{
    static const Routing routing = buildStandardRouting();
    return routing;
}

void just_do_it(ReportSink &sink, const QString &path, const Scope &scope, const Routing &routing)
{
    if (!acceptXlsPath(sink, path, RefusalLook::Red, sink.context()))
        return;
    stop_point();
    const std::shared_ptr<const Workbook> wb = share_workbook(loadWorkbook(path, MergedAreas::Dropped));
    // A run of one workbook is one step (a folder run tells its own steps).
    if (const std::optional<QString> form = wb->formNumber())
        sink.progress({1, 1, {*form}});
    checkWorkbook(sink, path, *wb, scope, routing);
}

void just_do_it(ReportSink &sink, const QString &path, const Workbook &workbook, const Scope &scope,
                const Routing &routing)
{
    if (!acceptXlsPath(sink, path, RefusalLook::Red, sink.context()))
        return;
    stop_point();
    checkWorkbook(sink, path, workbook, scope, routing);
}

} // namespace tabrix
