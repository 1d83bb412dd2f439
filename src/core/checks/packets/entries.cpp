// The segment layout check of form 30.
#include "checks/check_entries.h"
#include "checks/packets/check_30.h"

namespace tabrix::packets {

FamilyEntries entries()
{
    return {{{"30", {"check_30", check_30::check, {}}}}, {{folder_rank::k30, {"30"}, {}}}};
}

} // namespace tabrix::packets
