/*
 * Applies the run's settings to names as they are read, giving an entry's comparable form, whether
 * it is compared, and an area's name for this run.
 */
#include "board/name_rules.h"

#include <algorithm>
#include <utility>

#include "dupelist/dupe_list.h"
#include "platform/signals.h"
#include "text/text.h"
#include "text/wildcard.h"

namespace qb {

std::string ComparableName(const ScanSettings& settings, std::string_view name) {
  std::string comparable(name);
  if (settings.IgnoreExtensions) {
    // A name that is all extension (".A") would compare as empty; it compares whole.
    std::string base = BaseNamePart(name);
    if (!base.empty()) comparable = std::move(base);
  }
  // Runs after the extension step, so with both settings ".a" stays whole and becomes ".A".
  if (settings.IgnoreCase) comparable = UpperAscii(comparable);
  return comparable;
}

std::optional<bool> IsComparedNameUnlessStopped(const ScanSettings& settings, std::string_view name) {
  if (name.empty()) return false;
  // With no patterns a stop request goes unnoticed here; nullopt comes only from Matches.
  if (settings.ExcludePatterns.Empty()) return true;
  const std::optional<bool> excluded = settings.ExcludePatterns.Matches(name, StopRequested);
  if (!excluded) return std::nullopt;
  return !*excluded;
}

std::string AreaNameForRun(ScanRun& state, AreaNumber number, std::string name) {
  // The binary search relies on SkipAreas being ascending.
  if (std::binary_search(state.Settings.SkipAreas.begin(), state.Settings.SkipAreas.end(), number.value))
    name.clear();
  // Noted after the clearing, so a skipped area is recorded with an empty name.
  NoteArea(state.List.Machine, number.value, name);
  return name;
}

}  // namespace qb
