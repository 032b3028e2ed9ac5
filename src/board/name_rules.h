// What the long options change in how the board is read: which entries are
// compared (--exclude), how names compare (--ignore-case, beside /NOEXT in
// ComparableName) and which areas are in use (--skip-area).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/ids.h"
#include "board/scan_run.h"
#include "text/wildcard.h"

namespace qb {

// Whether an index entry with this name is compared: it has a name, and no
// exclusion pattern matches it. Any other entry is shown but never compared,
// as an empty one is.
inline bool IsComparedName(const ScanSettings& settings, std::string_view name) {
  return !name.empty() && (settings.ExcludePatterns.Empty() || !settings.ExcludePatterns.Matches(name));
}
// The same, looking at StopRequested() every so many patterns of a long list;
// nullopt when it stopped there.
std::optional<bool> IsComparedNameUnlessStopped(const ScanSettings& settings, std::string_view name);

// The form of a name used for matching: the name itself, or with /NOEXT its
// base part (the whole name when that is empty), in upper case with
// --ignore-case.
std::string ComparableName(const ScanSettings& settings, std::string_view name);

// Whether ComparableName may give something other than the name itself.
inline bool ComparableFormDiffers(const ScanSettings& settings) {
  return settings.IgnoreExtensions || settings.IgnoreCase;
}

// Whether a name's comparable form may be other than the name, or the name
// never compared: then the snapshot keeps each name's form.
inline bool NeedsComparableForms(const ScanSettings& settings) {
  return ComparableFormDiffers(settings) || !settings.ExcludePatterns.Empty();
}

// The name that area `number` of FILES.RA has in this run: empty (an unused
// slot) when it is to be skipped. Noted for the JSON and CSV forms.
std::string AreaNameForRun(ScanRun& state, AreaNumber number, std::string name);

}  // namespace qb
