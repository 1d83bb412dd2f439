#pragma once
// The workbook dispatcher `just_do_it` and the routing tables that say which
// checks run for which form, in which order and under which switch.
//
// Routing is data: a check that is not built yet is an entry with an empty
// function, which the dispatchers skip. Adding a check is filling in one
// entry of `Routing::standard()`.
#include "report.h"
#include "scope.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace tabrix {

struct Workbook;

// A per-sheet check: called once for every sheet index of the workbook that
// the dispatcher has read, with the sheet names in workbook order, the run's
// scope and the form number.
using SheetCheck = std::function<void(ReportSink &, const Workbook &wb, int sheetIndex,
                                      const QStringList &sheetNames, const Scope &,
                                      const QString &form)>;

// A workbook-wide check: reads the workbook at `path` itself and takes from
// the scope what it needs.
using WorkbookCheck = std::function<void(ReportSink &, const QString &path, const Scope &)>;

struct WorkbookWideCheck {
    const char *name;       // the check's module name, for tests and tracing
    bool Scope::*gate;      // the switch that must be on; nullptr: always runs
    WorkbookCheck run;      // empty until the check exists
};

// Everything that runs for one form inside `just_do_it`.
struct FormChecks {
    const char *sheetCheckName = nullptr;
    SheetCheck perSheet;                        // empty: no per-sheet check yet
    std::vector<WorkbookWideCheck> workbookWide; // in routing order
};

// A check across forms: gets the paths of its forms in the order of `forms`.
struct JointCheck {
    const char *name;
    QStringList forms;
    std::function<void(ReportSink &, const QStringList &paths)> run; // empty until it exists
};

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
// form that is not routed, else runs the form's per-sheet check on every
// sheet, then its workbook-wide checks as the scope allows. Failures
// (tabrix::Failure) are not caught here.
void just_do_it(ReportSink &sink, const QString &path, const Scope &scope,
                const Routing &routing = Routing::standard());

// The extension test of `just_do_it`: the text from the last "." of the
// path's final name on is exactly ".xls".
bool hasXlsExtension(const QString &path);

} // namespace tabrix
