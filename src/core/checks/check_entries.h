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

// A step of a folder run as a family registers it: `just_do_it` for one
// form (no joint checks), or joint checks across forms. `rank` places it
// among the steps of all families: a folder run takes them by rank.
struct FolderStepEntry {
    int rank;
    QStringList forms;
    std::vector<JointCheck> joint;
};

// Everything a family registers: the forms it checks, each with its checks
// and switches, and its steps of a folder run.
struct FamilyEntries {
    std::vector<std::pair<QString, FormChecks>> forms;
    std::vector<FolderStepEntry> folderSteps;
};

// The ranks of the folder run's steps: each form's own checks from 25 to 31,
// the joint command checks once the four command forms are checked, and the
// packet joint checks last.
namespace folder_rank {
constexpr int k25 = 10, k27_1 = 20, k27_2 = 30, k27_3 = 40, k27_4 = 50, kCommandsJoint = 60, k30 = 70,
              k31 = 80, k29And30 = 90, k30And31 = 100;
}

namespace parameters {
FamilyEntries entries(); // forms 25 and 31
}
namespace commands {
FamilyEntries entries(); // forms 27.1 to 27.4
}
namespace packets {
FamilyEntries entries(); // form 30
}
namespace joint {
FamilyEntries entries(); // the checks across forms
}

// Every family's entries, in no particular order.
std::vector<FamilyEntries> all_families();

} // namespace tabrix
