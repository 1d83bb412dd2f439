#pragma once
// The entries by which the check families register their checks: which
// check runs for which form, in which order and under which switch. The
// dispatchers walk these tables; adding a check is adding one entry.
#include "check_context.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tabrix {

// Called once for every sheet index of the workbook at work.
using SheetCheck = std::function<void(const CheckContext &, int sheetIndex)>;
// Called once for the workbook at work.
using WorkbookCheck = std::function<void(const CheckContext &)>;
// Called once for the run's workbooks of its forms.
using JointCheckRun = std::function<void(const CheckContext &)>;

struct WorkbookWideCheck {
    const char *name;   // the check's module name, for tests and tracing
    bool Scope::*gate;  // the switch that must be on; nullptr: always runs
    WorkbookCheck run;  // empty: left out (tests)
};

// Everything that runs for one form on its own.
struct FormChecks {
    const char *sheetCheckName = nullptr;
    SheetCheck perSheet;                         // empty: no per-sheet check
    std::vector<WorkbookWideCheck> workbookWide; // in routing order
};

// A check across forms: runs when every one of `forms` was found.
struct JointCheck {
    const char *name;
    QStringList forms;
    JointCheckRun run;  // empty: left out (tests)
};

namespace parameters {
FormChecks formChecks(); // forms 25 and 31
}
namespace commands {
FormChecks commandFormChecks(); // forms 27.1, 27.3 and 27.4
FormChecks eventFormChecks();   // form 27.2
// The joint checks of the four command forms, in order.
std::vector<JointCheck> jointChecks();
}
namespace packets {
FormChecks formChecks(); // form 30
// The joint checks of forms 29/30 and of forms 30/31.
JointCheck joint29And30();
JointCheck joint30And31();
}

} // namespace tabrix
