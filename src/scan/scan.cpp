// STUB: replaced by the area walk.
#include "scan/scan.h"

#include "run/run_state.h"

namespace qb {
std::string ComparableName(const RunState&, std::string_view name) { return std::string(name); }
void WalkAreas(RunState&) {}
}  // namespace qb
