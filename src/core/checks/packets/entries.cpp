// The checks of the packet forms 29, 30 and 31 against each other, and the
// segment layout check of form 30.
#include "checks/check_entries.h"
#include "checks/joint/sim_check_29_30.h"
#include "checks/joint/sim_check_30_31.h"
#include "checks/packets/check_30.h"

namespace tabrix::packets {

FormChecks formChecks()
{
    return {"check_30", check_30::check, {}};
}

JointCheck joint29And30()
{
    return {"sim_check_29_30", {"29", "30"}, sim_check_29_30::check};
}

JointCheck joint30And31()
{
    return {"sim_check_30_31", {"30", "31"}, sim_check_30_31::check};
}

} // namespace tabrix::packets
