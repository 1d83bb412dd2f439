// The checks across forms: of the four command forms, and of the packet
// forms 29, 30 and 31 against each other. They take no switches.
#include "checks/check_entries.h"
#include "checks/joint/sim_check_27_1234.h"
#include "checks/joint/sim_check_27_12_byte.h"
#include "checks/joint/sim_check_29_30.h"
#include "checks/joint/sim_check_30_31.h"

namespace tabrix::joint {

FamilyEntries entries()
{
    // The two command checks are one step: the second follows the first
    // without a separator.
    return {{},
            {{folder_rank::kCommandsJoint,
              {"27.1", "27.2", "27.3", "27.4"},
              {{"sim_check_27_12_byte", {"27.1", "27.2"}, sim_check_27_12_byte::check},
               {"sim_check_27_1234", {"27.1", "27.2", "27.3", "27.4"}, sim_check_27_1234::check}}},
             {folder_rank::k29And30, {"29", "30"}, {{"sim_check_29_30", {"29", "30"}, sim_check_29_30::check}}},
             {folder_rank::k30And31, {"30", "31"}, {{"sim_check_30_31", {"30", "31"}, sim_check_30_31::check}}}}};
}

} // namespace tabrix::joint
