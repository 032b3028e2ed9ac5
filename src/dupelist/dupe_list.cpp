// STUB: replaced by the duplicate list.
#include "dupelist/dupe_list.h"

#include "run/run_state.h"

namespace qb {
void WriteListHeader(RunState& state) { state.List.Created = true; }
void RecordDuplicate(RunState& state, std::string_view, std::uint16_t, std::uint32_t) { ++state.DupCount; }
void WriteListFooter(RunState& state) { state.List.Finished = true; }
void WriteListOut(RunState&) {}
}  // namespace qb
