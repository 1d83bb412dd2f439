#include "run.h"

#include "check_run.h"
#include "format.h"
#include "workbook.h"

namespace tabrix {

namespace {

std::vector<FolderStep> folderSteps()
{
    std::vector<FolderStep> steps{
        {{"25"}, {}},
        {{"27.1"}, {}},
        {{"27.2"}, {}},
        {{"27.3"}, {}},
        {{"27.4"}, {}},
        {{"27.1", "27.2", "27.3", "27.4"}, commands::jointChecks()},
        {{"30"}, {}},
        {{"31"}, {}},
    };
    for (JointCheck joint : {packets::joint29And30(), packets::joint30And31()}) {
        const QStringList forms = joint.forms;
        steps.push_back({forms, {std::move(joint)}});
    }
    return steps;
}

Routing buildStandardRouting()
{
    Routing r;
    r.forms["25"] = parameters::formChecks();
    r.forms["31"] = parameters::formChecks();
    r.forms["27.1"] = commands::commandFormChecks();
    r.forms["27.3"] = commands::commandFormChecks();
    r.forms["27.4"] = commands::commandFormChecks();
    r.forms["27.2"] = commands::eventFormChecks();
    r.forms["30"] = packets::formChecks();
    r.folderSteps = folderSteps();
    return r;
}

bool refuseNonXlsPath(ReportSink &sink, const QString &path)
{
    if (hasXlsExtension(path))
        return false;
    sink.line(QStringLiteral("<font color=red>请确认'%1'是否为excel文件</font>").arg(html_lt_gt(path)));
    return true;
}

void checkWorkbook(ReportSink &sink, const QString &path, const Workbook &wb, const Scope &scope,
                   const Routing &routing)
{
    const int count = int(wb.sheets.size());
    const std::optional<QString> form = wb.formNumber();
    const auto route = form ? routing.forms.find(*form) : routing.forms.end();
    if (route == routing.forms.end()) {
        sink.line(QStringLiteral("<font color=red>请确认是否是25单、27.1单、27.2单、27.3单、27.4单、30单或31单，"
                                 "这里检查到是%1单</font>")
                      .arg(html_lt_gt(form.value_or(QStringLiteral("None")))));
        return;
    }

    sink.line(QStringLiteral("<font color=#fba9d5 size=5>正在处理%1单，共有%2个表单</font>").arg(*form).arg(count));

    const FormChecks &checks = route->second;
    {
        // Findings of this workbook's checks carry its path, and those of a
        // per-sheet check also the sheet at work.
        const PlaceScope atWorkbook(sink, path);
        const CheckContext context(sink, scope, wb, *form);
        if (checks.perSheet) {
            for (int i = 0; i < count; ++i) {
                stop_point();
                const PlaceScope atSheet(sink, i, context.sheetNames()[i]);
                checks.perSheet(context, i);
            }
        }
        for (const WorkbookWideCheck &c : checks.workbookWide) {
            const bool switchedOn = c.gate == nullptr || scope.*c.gate;
            if (c.run && switchedOn) {
                stop_point();
                c.run(context);
            }
        }
    }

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
    if (refuseNonXlsPath(sink, path))
        return;
    stop_point();
    Workbook wb = loadWorkbook(path);
    checkWorkbook(sink, path, wb, scope, routing);
}

void just_do_it(ReportSink &sink, const QString &path, const Workbook &workbook, const Scope &scope,
                const Routing &routing)
{
    if (refuseNonXlsPath(sink, path))
        return;
    stop_point();
    checkWorkbook(sink, path, workbook, scope, routing);
}

} // namespace tabrix
