// The checks of the command forms 27.1 to 27.4, and their joint checks.
#include "checks/check_entries.h"
#include "checks/commands/check_27_134.h"
#include "checks/commands/check_27_2.h"
#include "checks/commands/check_27_2_caption.h"
#include "checks/commands/check_27_2_func_iden.h"
#include "checks/commands/check_27_event_serial.h"
#include "checks/commands/check_27_sequence_count.h"
#include "checks/joint/sim_check_27_12_byte.h"
#include "checks/joint/sim_check_27_1234.h"

namespace tabrix::commands {

FormChecks commandFormChecks()
{
    // Each inner entry holds a name, a pointer to a Scope member or nullptr, and the function to
    // run. The sequence count entry names no Scope member.
    return {"check_27_134",
            check_27_134::check,
            {
                {"check_27_event_serial", &Scope::event_serial, check_27_event_serial::check},
                {"check_27_sequence_count", nullptr, check_27_sequence_count::check},
            }};
}

FormChecks eventFormChecks()
{
    // The serial and sequence count entries are the same functions as in commandFormChecks. They
    // can serve both lists because they accept all of forms 27.1 to 27.4 and read the form number
    // from the workbook itself.
    return {"check_27_2",
            check_27_2::check,
            {
                {"check_27_2_func_iden", &Scope::func_iden, check_27_2_func_iden::check},
                {"check_27_2_caption", &Scope::caption, check_27_2_caption::check},
                {"check_27_event_serial", &Scope::event_serial, check_27_event_serial::check},
                {"check_27_sequence_count", nullptr, check_27_sequence_count::check},
            }};
}

std::vector<JointCheck> jointChecks()
{
    // Each entry lists the forms that its check joins, here two for the byte check and four for
    // the other.
    return {
        {"sim_check_27_12_byte", {"27.1", "27.2"}, sim_check_27_12_byte::check},
        {"sim_check_27_1234", {"27.1", "27.2", "27.3", "27.4"}, sim_check_27_1234::check},
    };
}

} // namespace tabrix::commands
