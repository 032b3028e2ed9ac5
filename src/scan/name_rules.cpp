/*
 * Blanks an area's name when its number is in SkipAreas, which must be sorted for the binary
 * search.
 */
#include "scan/name_rules.h"

#include <algorithm>

#include "dupelist/dupe_list.h"

namespace qb {

std::string AreaNameForRun(ScanRun& state, std::uint32_t number, std::string name) {
  if (std::binary_search(state.Settings.SkipAreas.begin(), state.Settings.SkipAreas.end(), number))
    name.clear();
  NoteArea(state.List.Machine, number, name);
  return name;
}

}  // namespace qb
