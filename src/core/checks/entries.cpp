/*
 * Collects the entries of the four check families into one list.
 */
#include "checks/check_entries.h"

namespace tabrix {

std::vector<FamilyEntries> all_families()
{
    return {parameters::entries(), commands::entries(), packets::entries(), joint::entries()};
}

} // namespace tabrix
