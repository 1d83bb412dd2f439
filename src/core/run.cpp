#include "run.h"

#include "check_run.h"
#include "checks/check_25_31.h"
#include "checks/check_25_31_bit.h"
#include "checks/check_25_31_formula.h"
#include "checks/check_27_134.h"
#include "checks/check_27_2.h"
#include "checks/check_27_2_caption.h"
#include "checks/check_27_2_func_iden.h"
#include "checks/check_27_event_serial.h"
#include "checks/check_27_sequence_count.h"
#include "checks/sim_check_27_12_byte.h"
#include "checks/sim_check_27_1234.h"
#include "checks/check_30.h"
#include "checks/sim_check_29_30.h"
#include "checks/sim_check_30_31.h"
#include "format.h"
#include "workbook.h"

#include <QFileInfo>

namespace tabrix {

namespace {

// ---------------------------------------------------------------------------
// Adapters from the uniform routing signatures to each check's own entry.

SheetCheck parameterSheetCheck()
{
    return [](ReportSink &sink, const Workbook &wb, int index, const QStringList &names, const Scope &scope,
              const QString &form) { check_25_31::check(sink, wb, index, names, scope, form); };
}

WorkbookCheck bitCheck()
{
    return [](ReportSink &sink, const QString &path, const Scope &scope) {
        check_25_31_bit::check(sink, path, scope);
    };
}

WorkbookCheck formulaCheck()
{
    return [](ReportSink &sink, const QString &path, const Scope &) {
        check_25_31_formula::check(sink, path);
    };
}

// A workbook-wide check that takes the path alone.
WorkbookCheck pathCheck(void (*check)(ReportSink &, const QString &))
{
    return [check](ReportSink &sink, const QString &path, const Scope &) { check(sink, path); };
}

WorkbookCheck captionCheck()
{
    return [](ReportSink &sink, const QString &path, const Scope &scope) {
        check_27_2_caption::check(sink, path, scope.max_cap_len);
    };
}

SheetCheck packetLayoutCheck()
{
    return [](ReportSink &sink, const Workbook &wb, int sheetIndex, const QStringList &sheetNames, const Scope &,
              const QString &) { check_30::check(sink, wb, sheetIndex, sheetNames); };
}

using JointRun = std::function<void(ReportSink &, const QStringList &paths)>;

JointRun packets29And30()
{
    return [](ReportSink &sink, const QStringList &paths) { sim_check_29_30::check(sink, paths.at(0), paths.at(1)); };
}

JointRun packets30And31()
{
    return [](ReportSink &sink, const QStringList &paths) { sim_check_30_31::check(sink, paths.at(0), paths.at(1)); };
}

// ---------------------------------------------------------------------------

FormChecks parameterForms() // 25 and 31
{
    return {"check_25_31",
            parameterSheetCheck(),
            {
                {"check_25_31_bit", nullptr, bitCheck()},
                {"check_25_31_formula", &Scope::formula_correct, formulaCheck()},
            }};
}

FormChecks commandForms134() // 27.1, 27.3, 27.4
{
    return {"check_27_134",
            check_27_134::check,
            {
                {"check_27_event_serial", &Scope::event_serial, pathCheck(check_27_event_serial::check)},
                {"check_27_sequence_count", nullptr, pathCheck(check_27_sequence_count::check)},
            }};
}

FormChecks eventForm() // 27.2
{
    return {"check_27_2",
            check_27_2::check,
            {
                {"check_27_2_func_iden", &Scope::func_iden, pathCheck(check_27_2_func_iden::check)},
                {"check_27_2_caption", &Scope::caption, captionCheck()},
                {"check_27_event_serial", &Scope::event_serial, pathCheck(check_27_event_serial::check)},
                {"check_27_sequence_count", nullptr, pathCheck(check_27_sequence_count::check)},
            }};
}

FormChecks packetForm() // 30
{
    return {"check_30", packetLayoutCheck(), {}};
}

std::vector<FolderStep> folderSteps()
{
    const QStringList commandForms{"27.1", "27.2", "27.3", "27.4"};
    return {
        {{"25"}, {}},
        {{"27.1"}, {}},
        {{"27.2"}, {}},
        {{"27.3"}, {}},
        {{"27.4"}, {}},
        {commandForms,
         {
             {"sim_check_27_12_byte", {"27.1", "27.2"},
              [](ReportSink &sink, const QStringList &paths) {
                  sim_check_27_12_byte::check(sink, paths[0], paths[1]);
              }},
             {"sim_check_27_1234", commandForms, sim_check_27_1234::check},
         }},
        {{"30"}, {}},
        {{"31"}, {}},
        {{"29", "30"}, {{"sim_check_29_30", {"29", "30"}, packets29And30()}}},
        {{"30", "31"}, {{"sim_check_30_31", {"30", "31"}, packets30And31()}}},
    };
}

Routing buildStandardRouting()
{
    Routing r;
    r.forms["25"] = parameterForms();
    r.forms["31"] = parameterForms();
    r.forms["27.1"] = commandForms134();
    r.forms["27.3"] = commandForms134();
    r.forms["27.4"] = commandForms134();
    r.forms["27.2"] = eventForm();
    r.forms["30"] = packetForm();
    r.folderSteps = folderSteps();
    return r;
}

} // namespace

const Routing &Routing::standard()
{
    static const Routing routing = buildStandardRouting();
    return routing;
}

bool hasXlsExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot) == QLatin1String(".xls");
}

void just_do_it(ReportSink &sink, const QString &path, const Scope &scope, const Routing &routing)
{
    if (!hasXlsExtension(path)) {
        sink.line(QStringLiteral("<font color=red>请确认'%1'是否为excel文件</font>").arg(html_lt_gt(path)));
        return;
    }

    stop_point();
    const Workbook wb = loadWorkbook(path);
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
        if (checks.perSheet) {
            const QStringList names = wb.sheetNames();
            for (int i = 0; i < count; ++i) {
                stop_point();
                const PlaceScope atSheet(sink, i, names[i]);
                checks.perSheet(sink, wb, i, names, scope, *form);
            }
        }
        for (const WorkbookWideCheck &c : checks.workbookWide) {
            const bool switchedOn = c.gate == nullptr || scope.*c.gate;
            if (c.run && switchedOn) {
                stop_point();
                c.run(sink, path, scope);
            }
        }
    }

    sink.line(QStringLiteral("<font color=#03F0D4 size=5>检查%1单完成！</font>").arg(*form));
}

} // namespace tabrix
