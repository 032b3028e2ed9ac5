#include "dupelist/dupe_list.h"

#include <algorithm>

#include "dupelist/list_writer.h"
#include "run/run_state.h"
#include "screen/status_display.h"
#include "text/text.h"

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kListTitle = "Quellbrand v2.00";
constexpr std::string_view kColumnTitles = "FileName     Found In These Areas";
constexpr std::string_view kRuleLine =
    "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----";
constexpr std::string_view kFooterText = " Duplicates Found";

constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kAreaWidth = 6;

// A changed list reaches the disk at least this often while matches come in.
constexpr auto kWriteInterval = std::chrono::seconds(1);
// Matches closer together than this let the clock be read less often.
constexpr auto kDenseMatches = std::chrono::milliseconds(1);
constexpr std::uint32_t kMaxClockStride = 256;

std::string AreaField(std::uint32_t area) {
  return PadLeft(NumberText(static_cast<std::int32_t>(area)), kAreaWidth);
}

void WriteOut(RunState& state) {
  DupeList& list = state.List;
  // A failed write-out ends the run; the list on disk stays the last good one
  // rather than a later retry's.
  list.WriteFailed = true;
  ReplaceListFile(*state.Files, state.ListDirectory, list.Lines);
  list.WriteFailed = false;
  list.Dirty = false;
  list.LastWrite = Clock::now();
}

// Reading the clock at every match would cost more than the match itself, so
// it is read every ClockStride matches: the stride doubles while matches come
// densely and falls back to 1 as soon as they thin out, which keeps a changed
// list no more than about a second from the disk.
void WriteOutWhenDue(RunState& state, std::uint32_t matches = 1) {
  DupeList& list = state.List;
  list.MatchesSinceClock += matches;
  if (list.MatchesSinceClock < list.ClockStride) return;
  list.MatchesSinceClock = 0;
  Clock::time_point now = Clock::now();
  if (now - list.LastClock < kDenseMatches) {
    list.ClockStride = std::min(list.ClockStride * 2, kMaxClockStride);
  } else {
    list.ClockStride = 1;
  }
  list.LastClock = now;
  if (list.Dirty && now - list.LastWrite >= kWriteInterval) WriteOut(state);
}

}  // namespace

std::string ListedName(std::string_view name) {
  std::string listed(name);
  for (char& c : listed) {
    if (c == '\r' || c == '\n' || c == '\x1A') c = '?';
  }
  return listed;
}

void WriteListHeader(RunState& state) {
  DupeList& list = state.List;
  list = DupeList{};
  list.Lines = {std::string(kListTitle), std::string(kNoticeLine), std::string(), std::string(kColumnTitles),
                std::string(kRuleLine)};
  list.Created = true;
  list.Dirty = true;
  list.LastClock = Clock::now();
  WriteOut(state);
}

void RecordDuplicate(RunState& state, std::string_view name, std::uint16_t area, std::uint32_t other_area) {
  DupeList& list = state.List;
  std::string listed = ListedName(name);
  auto [found, is_new] = list.ByName.try_emplace(listed, DupeList::Entry{list.Lines.size(), area});
  if (is_new) {
    list.Lines.push_back(PadLeft(listed, kNameWidth) + AreaField(area) + AreaField(other_area));
    ++state.DupCount;
    list.Dirty = true;
  } else if (found->second.first_area == area) {
    // The match counts even when its field no longer fits on the line.
    ++state.DupCount;
    std::string& line = list.Lines[found->second.line];
    std::string field = AreaField(other_area);
    if (line.size() + field.size() <= kMaxListLine) {
      line += field;
      list.Dirty = true;
    }
  }
  // A name listed under another first area changes nothing.
  WriteOutWhenDue(state);
}

bool ListedUnderOtherArea(const RunState& state, std::string_view name, std::uint16_t area) {
  const auto found = state.List.ByName.find(ListedName(name));
  return found != state.List.ByName.end() && found->second.first_area != area;
}

void NoteUnchangedMatches(RunState& state, std::uint32_t matches) {
  WriteOutWhenDue(state, matches);
}

void WriteListFooter(RunState& state) {
  DupeList& list = state.List;
  list.Lines.emplace_back();
  list.Lines.push_back(NumberText(state.DupCount) + std::string(kFooterText));
  list.Lines.emplace_back();
  list.Finished = true;
  list.Dirty = true;
  WriteOut(state);
}

void WriteListOut(RunState& state) {
  const DupeList& list = state.List;
  if (list.Created && list.Dirty && !list.WriteFailed) WriteOut(state);
}

}  // namespace qb
