#pragma once
// The workbook dispatcher `just_do_it` and the routing that says which
// checks run for which form, in which order and under which switch. The
// check families register their own entries (checks/check_entries.h).
#include "check_context.h"
#include "checks/check_entries.h"
#include "report.h"
#include "scope.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace tabrix {

// One step of a folder run. It runs when every one of its forms was found,
// beginning with a separator line. A step without joint checks is
// `just_do_it` for its single form.
struct FolderStep {
    QStringList forms;
    std::vector<JointCheck> joint;
};

struct Routing {
    // Forms that `just_do_it` checks; any other form is refused.
    std::map<QString, FormChecks> forms;
    // The steps of a folder run, in order.
    std::vector<FolderStep> folderSteps;

    // The program's routing.
    static const Routing &standard();
};

// Checks one workbook: refuses a name not ending in exactly ".xls" and a
// form that is not routed, else reads it once and runs the form's per-sheet
// check on every sheet, then its workbook-wide checks as the scope allows.
// Failures (tabrix::Failure) are not caught here.
void just_do_it(ReportSink &sink, const QString &path, const Scope &scope,
                const Routing &routing = Routing::standard());

// The same on a workbook the run has already read (a folder run); `path` is
// what the lines name.
void just_do_it(ReportSink &sink, const QString &path, const Workbook &workbook, const Scope &scope,
                const Routing &routing = Routing::standard());

} // namespace tabrix
