// The checks of the command forms 27.1 to 27.4.
#include "checks/check_entries.h"
#include "checks/commands/check_27_134.h"
#include "checks/commands/check_27_2.h"
#include "checks/commands/check_27_2_caption.h"
#include "checks/commands/check_27_2_func_iden.h"
#include "checks/commands/check_27_event_serial.h"
#include "checks/commands/check_27_sequence_count.h"

namespace tabrix::commands {

namespace {

// Forms 27.1, 27.3 and 27.4 share this one set. That works for the sequence counts because
// check_27_sequence_count looks at the form itself and asks for an auxiliary range only in 27.3.
FormChecks commandFormChecks()
{
    // The sequence count entry holds nullptr where the event serial entry points at a Scope
    // member, so no Scope member is tied to it.
    return {"check_27_134",
            check_27_134::check,
            {
                {"check_27_event_serial", &Scope::event_serial, check_27_event_serial::check},
                {"check_27_sequence_count", nullptr, check_27_sequence_count::check},
            }};
}

FormChecks eventFormChecks()
{
    return {"check_27_2",
            check_27_2::check,
            {
                {"check_27_2_func_iden", &Scope::func_iden, check_27_2_func_iden::check},
                {"check_27_2_caption", &Scope::caption, check_27_2_caption::check},
                {"check_27_event_serial", &Scope::event_serial, check_27_event_serial::check},
                {"check_27_sequence_count", nullptr, check_27_sequence_count::check},
            }};
}

} // namespace

// Each form appears twice, once with its checks and once under a folder rank of its own, so a new
// form needs both rows.
FamilyEntries entries()
{
    return {{{"27.1", commandFormChecks()},
             {"27.2", eventFormChecks()},
             {"27.3", commandFormChecks()},
             {"27.4", commandFormChecks()}},
            {{folder_rank::k27_1, {"27.1"}, {}},
             {folder_rank::k27_2, {"27.2"}, {}},
             {folder_rank::k27_3, {"27.3"}, {}},
             {folder_rank::k27_4, {"27.4"}, {}}}};
}

} // namespace tabrix::commands
