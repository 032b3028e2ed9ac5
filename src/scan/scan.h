// The area walk and the pairwise scan of the file areas' names.
#pragma once

#include <string>
#include <string_view>

namespace qb {

struct RunState;

// The form of a name used for matching.
std::string ComparableName(const RunState& state, std::string_view name);
// Walks FILES.RA (all areas, or the one SingleArea names) and records every
// match in the list.
void WalkAreas(RunState& state);

}  // namespace qb
