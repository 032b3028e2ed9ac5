#include "scan/name_rules.h"

#include <algorithm>

#include "dupelist/dupe_list.h"

namespace qb {

std::string AreaNameForRun(ScanRun& state, std::uint32_t number, std::string name) {
  if (std::binary_search(state.settings.SkipAreas.begin(), state.settings.SkipAreas.end(), number)) name.clear();
  NoteArea(state.list.Machine, number, name);
  return name;
}

}  // namespace qb
