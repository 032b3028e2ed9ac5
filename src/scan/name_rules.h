// What the long options change in how the board is read: which entries are
// compared (--exclude), how names compare (--ignore-case, beside /NOEXT in
// ComparableName) and which areas are in use (--skip-area).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "text/wildcard.h"

namespace qb {

// Whether an index entry with this name is compared: it has a name, and no
// exclusion pattern matches it. Any other entry is shown but never compared,
// as an empty one is.
inline bool IsComparedName(const RunState& state, std::string_view name) {
  return !name.empty() && (state.ExcludePatterns.empty() || !MatchesAnyPattern(state.ExcludePatterns, name));
}

// Whether ComparableName may give something other than the name itself.
inline bool ComparableFormDiffers(const RunState& state) {
  return state.IgnoreExtensions || state.IgnoreCase;
}

// Whether a name's comparable form may be other than the name, or the name
// never compared: then the snapshot keeps each name's form.
inline bool NeedsComparableForms(const RunState& state) {
  return ComparableFormDiffers(state) || !state.ExcludePatterns.empty();
}

// The name that area `number` of FILES.RA has in this run: empty (an unused
// slot) when it is to be skipped. Noted for the JSON and CSV forms.
std::string AreaNameForRun(RunState& state, std::uint32_t number, std::string name);

}  // namespace qb
