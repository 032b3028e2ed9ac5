// The duplicate list VESTORN.LST. Its lines live in memory, with an index from
// a name to its line, and are written out by atomic replacement through
// VESTORN.$$$: after the header, at least once a second while matches come in,
// and at every end of the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dupelist/listed_names.h"

namespace qb {

struct RunState;

inline constexpr std::string_view kListFileName = "VESTORN.LST";
inline constexpr std::string_view kTempFileName = "VESTORN.$$$";

// The longest line that an appended area field may produce.
inline constexpr std::size_t kMaxListLine = 255;

struct DupeList {
  bool Created = false;            // the header has been written
  bool Finished = false;           // the footer has been added
  bool Dirty = false;              // lines changed since the last write-out
  bool WriteFailed = false;        // a write-out failed; the run ends and nothing is retried
  std::vector<std::string> Lines;  // without line ends, header and footer included
  // The names of the data lines only, as listed.
  ListedNames ByName;

  // The clock is read every `ClockStride` matches; see RecordDuplicate.
  std::uint32_t MatchesSinceClock = 0;
  std::uint32_t ClockStride = 1;
  std::chrono::steady_clock::time_point LastClock{};
  std::chrono::steady_clock::time_point LastWrite{};
};

void WriteListHeader(RunState& state);
void RecordDuplicate(RunState& state, std::string_view name, std::uint16_t area, std::uint32_t other_area);
inline constexpr std::uint32_t kNotCounted = UINT32_MAX;
// RecordDuplicate, giving the index in Lines of the name's line when the match
// counted (the name now stands under first area `area`), else kNotCounted.
// Later matches of the same name and area may then go through
// RecordDuplicateOnLine, which does the same without looking the name up.
std::uint32_t RecordDuplicateLine(RunState& state, std::string_view name, std::uint16_t area,
                                  std::uint32_t other_area);
void RecordDuplicateOnLine(RunState& state, std::uint32_t line, std::uint32_t other_area);
// The first area of the line `name` stands on, if it is listed. A line keeps
// its first area for the whole run.
std::optional<std::uint16_t> ListedFirstArea(const RunState& state, std::string_view name);
// Whether `name` already stands on a line whose first area is not `area`: then
// RecordDuplicate(name, area, any) changes nothing but the write-out timing.
bool ListedUnderOtherArea(const RunState& state, std::string_view name, std::uint16_t area);
// Counts `matches` that change nothing (see ListedUnderOtherArea) towards the
// timed write-out of the list, as that many RecordDuplicate calls would.
void NoteUnchangedMatches(RunState& state, std::uint32_t matches);
void WriteListFooter(RunState& state);
// Writes the list out now if it was created and changed; used at every end.
void WriteListOut(RunState& state);

// The name as it stands on its line: CR, LF and Ctrl-Z become '?' so that a
// name can neither break the line nor end the file for a text reader.
std::string ListedName(std::string_view name);

}  // namespace qb
