// The duplicate list VESTORN.LST. Its lines live in memory, with an index from
// a name to its line, and are written out by atomic replacement through
// VESTORN.$$$: after the header, at least once a second while matches come in,
// and at every end of the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qb {

struct RunState;

inline constexpr std::string_view kListFileName = "VESTORN.LST";
inline constexpr std::string_view kTempFileName = "VESTORN.$$$";

struct DupeList {
  bool Created = false;       // the header has been written
  bool Finished = false;      // the footer has been added
  std::vector<std::string> Lines;  // without line ends
  struct Entry {
    std::size_t line;
    std::uint16_t first_area;
  };
  std::unordered_map<std::string, Entry> ByName;
  bool Dirty = false;  // lines changed since the last write-out
  std::chrono::steady_clock::time_point LastWrite{};
};

void WriteListHeader(RunState& state);
void RecordDuplicate(RunState& state, std::string_view name, std::uint16_t area, std::uint32_t other_area);
void WriteListFooter(RunState& state);
// Writes the list out now if it was created and changed; used at every end.
void WriteListOut(RunState& state);

}  // namespace qb
