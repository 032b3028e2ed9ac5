#include "scan/name_rules.h"

#include <algorithm>

namespace qb {

std::string AreaNameForRun(RunState& state, std::uint32_t number, std::string name) {
  if (std::binary_search(state.SkipAreas.begin(), state.SkipAreas.end(), number)) name.clear();
  NoteArea(state.Machine, number, name);
  return name;
}

}  // namespace qb
