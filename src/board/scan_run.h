// What a scan is handed by the run: the settings that change how names are
// read and compared, the board's files, the list and the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/ids.h"
#include "text/name_patterns.h"

namespace qb {

struct BoardSnapshot;
struct RaFiles;
struct DupeList;
class PhaseLog;
class ScreenPlatform;

struct ScanSettings {
  std::uint16_t SingleArea = 0;   // /S: the one area scanned against all others; 0: every area
  bool IgnoreExtensions = false;  // /NOEXT
  // Set by the long options; none of them changes an output when left out.
  bool IgnoreCase = false;               // names compared without regard to ASCII case
  NamePatterns ExcludePatterns;          // names treated as empty entries
  std::vector<std::uint32_t> SkipAreas;  // ascending; treated as unused slots
};

// The area /S names, or none.
inline AreaNumber SingleAreaOf(const ScanSettings& settings) {
  return settings.SingleArea == 0 ? AreaNumber::None() : AreaNumber{settings.SingleArea};
}

struct ScanRun {
  const ScanSettings& Settings;
  RaFiles& BoardFiles;
  DupeList& List;
  ScreenPlatform& Platform;
  // Called as the scan begins each stage, with its words ("reading the
  // board", a literal); for the report line when memory runs out.
  std::function<void(std::string_view)> StageStarted = nullptr;
  PhaseLog* Phases = nullptr;  // notes the phases' ends for the benchmarks
  // Called once the board is read, before the walk; for a summary of the run.
  std::function<void(const BoardSnapshot&)> BoardRead = nullptr;
};

}  // namespace qb
