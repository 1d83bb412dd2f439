// The checks of the parameter forms 25 and 31.
#include "checks/check_entries.h"
#include "checks/parameters/check_25_31.h"
#include "checks/parameters/check_25_31_bit.h"
#include "checks/parameters/check_25_31_formula.h"

namespace tabrix::parameters {

namespace {

// Forms 25 and 31 share this set. The sheet check comes first; of the two workbook checks only the
// formula check names a Scope switch.
FormChecks formChecks()
{
    return {"check_25_31",
            check_25_31::check,
            {
                {"check_25_31_bit", nullptr, check_25_31_bit::check},
                {"check_25_31_formula", &Scope::formula_correct, check_25_31_formula::check},
            }};
}

} // namespace

FamilyEntries entries()
{
    // Both forms get equal checks but separate folder ranks, so each is filed under its own.
    return {{{"25", formChecks()}, {"31", formChecks()}},
            {{folder_rank::k25, {"25"}, {}}, {folder_rank::k31, {"31"}, {}}}};
}

} // namespace tabrix::parameters
