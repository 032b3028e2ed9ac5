#include "scan/area_scan.h"

#include <algorithm>

#include "dupelist/dupe_list.h"
#include "radata/ra_files.h"
#include "run/run_state.h"
#include "screen/status_display.h"

namespace qb {

namespace {

[[noreturn]] void RaiseRecorded(ScanDisplay& display, const RunEnd& end) {
  display.Flush();
  throw RunEnd(end);
}

void RaiseIfRecorded(ScanDisplay& display, const std::optional<RunEnd>& end) {
  if (end) RaiseRecorded(display, *end);
}

// Kept out of line so that the check in LoadNameTable, made for every
// pairing, stays small.
[[noreturn]] [[gnu::noinline]] void RaiseTableEnd(ScanContext& context, std::uint32_t area) {
  const IndexSnapshot& index = context.board.Index(area);
  context.display.Flush();
  if (!index.opened) {
    ReportCannotOpen(context.state, IndexFilePath(context.state, area));
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  throw RunEnd(index.read_end ? *index.read_end : *index.close_end);
}

enum EntryEffect : std::uint8_t { kNotAsked, kChangesList, kChangesNothing };

// Finds the name and effect of current entry `entry` for this scan. A name already listed
// under a first area other than the scanned one makes RecordDuplicate change
// nothing. Only calls with the scanned area as the first one happen during its
// scan, so the answer holds for the whole scan. A line's first area never
// changes, so once known it is kept for the walk by name id.
void AskAboutEntry(ScanContext& context, std::uint32_t area, std::uint32_t entry) {
  std::uint8_t& effect = context.entry_effects[entry];
  if (effect != kNotAsked) return;
  ScanContext::EntryState& entry_state = context.entry_states[entry];
  const std::uint32_t name_id = context.board.Index(area).entries[entry].name;
  entry_state.name = context.board.names.Name(name_id);
  std::uint16_t& known = context.first_areas[name_id];
  if (known == 0) {
    if (const std::optional<std::uint16_t> listed = ListedFirstArea(context.state, entry_state.name))
      known = static_cast<std::uint16_t>(*listed + 1);
  }
  effect = known != 0 && known != static_cast<std::uint16_t>(area + 1) ? kChangesNothing : kChangesList;
}

// Every entry with a match is asked about in its scan: ask at its start, in
// entry order (the matches were collected by entry), fetching the name ids'
// offsets and known first areas ahead, as they lie all over memory.
void AskAboutMatchedEntries(ScanContext& context, std::uint32_t area) {
  const std::vector<IndexEntry>& entries = context.board.Index(area).entries;
  const std::vector<Match>& by_entry = context.scratch.by_entry;
  const auto name_id_at = [&](std::size_t k) { return entries[by_entry[k].entry].name; };
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < by_entry.size(); ++k) {
    if (k + kAhead < by_entry.size() && by_entry[k + kAhead].entry != by_entry[k + kAhead - 1].entry) {
      context.board.names.Prefetch(name_id_at(k + kAhead));
      __builtin_prefetch(&context.first_areas[name_id_at(k + kAhead)]);
    }
    if (k == 0 || by_entry[k].entry != by_entry[k - 1].entry) AskAboutEntry(context, area, by_entry[k].entry);
  }
}

}  // namespace

NameTable LoadNameTable(ScanContext& context, std::uint32_t area) {
  if (context.board.table_ends[area - 1]) [[unlikely]]
    RaiseTableEnd(context, area);
  return {&context.board.Index(area)};
}

void FindMatches(const BoardSnapshot& board, std::uint32_t area, bool single_area,
                 std::vector<Match>& matches, MatchScratch& scratch) {
  std::vector<Match>& by_entry = scratch.by_entry;
  by_entry.clear();
  const IndexSnapshot& index = board.Index(area);
  const auto area_below = [](std::uint32_t a, const Occurrence& o) { return a < o.area; };
  const auto below_area = [](const Occurrence& o, std::uint32_t a) { return o.area < a; };
  // An entry whose name stands nowhere else is never looked at. The lists lie
  // all over memory, so their starts and first lines are fetched ahead.
  const std::vector<std::uint32_t>& shared = index.shared;
  const auto comparable_at = [&](std::size_t k) { return index.entries[shared[k]].comparable; };
  for (std::size_t k = 0; k < shared.size(); ++k) {
    if (k + 8 < shared.size()) __builtin_prefetch(&board.occurrence_starts[comparable_at(k + 8)]);
    if (k + 4 < shared.size())
      __builtin_prefetch(board.occurrences.data() + board.occurrence_starts[comparable_at(k + 4)]);
    const std::uint32_t entry = shared[k];
    const std::span<const Occurrence> found = board.OccurrencesOf(index.entries[entry].comparable);
    // Only the partners' occurrences are visited, so a name held by nearly
    // every area costs what its matches cost.
    const auto after = std::upper_bound(found.begin(), found.end(), area, area_below);
    if (single_area) {
      const auto own = std::lower_bound(found.begin(), after, area, below_area);
      for (auto it = found.begin(); it != own; ++it) by_entry.push_back({it->area, entry, it->position});
    }
    for (auto it = after; it != found.end(); ++it) by_entry.push_back({it->area, entry, it->position});
  }

  // Collected by current entry, each entry's by partner and table position:
  // spreading them over the partners in that order gives partner, entry,
  // position. Areas are numbered densely, so a count per area does it.
  // Without /S the partners all come after the area, so only their counts
  // need clearing and summing.
  std::vector<std::uint32_t>& starts = scratch.starts;
  starts.resize(board.area_names.size() + 2);
  const std::size_t lowest = single_area ? 0 : area;
  std::fill(starts.begin() + static_cast<std::ptrdiff_t>(lowest), starts.end(), 0);
  for (const Match& match : by_entry) ++starts[match.area + 1];
  for (std::size_t k = lowest + 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  matches.resize(by_entry.size());
  for (const Match& match : by_entry) matches[starts[match.area]++] = match;
}

void FindMatches(const BoardSnapshot& board, std::uint32_t area, bool single_area,
                 std::vector<Match>& matches) {
  MatchScratch scratch;
  FindMatches(board, area, single_area, matches, scratch);
}

void ScanArea(ScanContext& context, std::uint32_t area) {
  RunState& state = context.state;
  const BoardSnapshot& board = context.board;
  ScanDisplay& display = context.display;
  const IndexSnapshot& own = board.Index(area);
  if (!own.opened) {
    display.Flush();
    ReportCannotOpen(state, IndexFilePath(state, area));
    NoteSkippedArea(state.Machine, area, IndexFilePath(state, area));
    return;
  }

  const bool single_area = state.SingleArea != 0;
  FindMatches(board, area, single_area, context.matches, context.scratch);
  const std::vector<Match>& matches = context.matches;
  std::size_t next = 0;
  context.entry_states.assign(own.entries.size(), {{}, kNotCounted});
  context.entry_effects.assign(own.entries.size(), kNotAsked);
  if (context.first_areas.empty()) context.first_areas.assign(board.names.Size(), 0);
  AskAboutMatchedEntries(context, area);

  const bool has_entries = !own.entries.empty();
  const std::size_t last = has_entries ? own.entries.size() - 1 : 0;
  const std::string_view last_name =
      has_entries ? board.names.Name(own.entries[last].name) : std::string_view();

  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  auto partner_it = single_area ? in_use.begin() : std::upper_bound(in_use.begin(), in_use.end(), area);
  bool first_pairing = true;
  // Matches that leave the list as it is, counted towards its timed write-out
  // once a scan.
  std::size_t unchanged = 0;
  for (; partner_it != in_use.end(); ++partner_it) {
    const std::uint32_t partner = *partner_it;
    if (partner == state.SingleArea) continue;
    LoadNameTable(context, partner);
    const std::string_view partner_name = board.AreaName(partner);

    // Entries without a match only show themselves and poll the keyboard;
    // the display keeps what the last of them would have left on the screen.
    // Most pairings hold only matches that change nothing, with no frame or
    // key read due before they end: then every matching entry leaves the same
    // fields but the current file (the checking area, the unchanged tally
    // after it), so showing the last one is enough, and the polls are counted
    // down at once.
    std::size_t end = next;
    std::uint64_t entries_matched = 0;
    bool changes_nothing = true;
    std::uint32_t last_entry = 0;
    for (; end < matches.size() && matches[end].area == partner; ++end) {
      const std::uint32_t entry = matches[end].entry;
      if (entries_matched != 0 && entry == last_entry) continue;
      ++entries_matched;
      last_entry = entry;
      // Every matched entry was asked about at the start of the scan.
      changes_nothing = changes_nothing && context.entry_effects[entry] == kChangesNothing;
    }
    const bool last_matched = entries_matched != 0 && last_entry == last;
    if (changes_nothing && display.PollQuietly(entries_matched + (has_entries && !last_matched ? 1 : 0))) {
      if (entries_matched != 0) {
        display.SetCurrentFile(context.entry_states[last_entry].name);
        display.SetCheckingArea(partner_name);
        display.SetDupCount(state.DupCount);
        unchanged += end - next;
        next = end;
      }
      if (has_entries && !last_matched) {
        display.SetCurrentFile(last_name);
        display.SetCheckingArea(partner_name);
      }
    } else {
      while (next < matches.size() && matches[next].area == partner) {
        const std::uint32_t entry = matches[next].entry;
        ScanContext::EntryState& entry_state = context.entry_states[entry];
        const std::string_view name = entry_state.name;
        display.SetCurrentFile(name);
        display.SetCheckingArea(partner_name);
        if (context.entry_effects[entry] == kChangesNothing) {
          // Each match would show the same tally and leave the list as it is.
          display.SetDupCount(state.DupCount);
          const std::size_t first = next;
          while (next < matches.size() && matches[next].area == partner && matches[next].entry == entry)
            ++next;
          unchanged += next - first;
        } else {
          try {
            do {
              display.SetDupCount(state.DupCount);
              // After its first match the entry's name stands on a line of this area.
              if (entry_state.line == kNotCounted)
                entry_state.line =
                    RecordDuplicateLine(state, name, static_cast<std::uint16_t>(area), partner);
              else
                RecordDuplicateOnLine(state, entry_state.line, partner);
              ++next;
            } while (next < matches.size() && matches[next].area == partner && matches[next].entry == entry);
            // The name now stands on a line of the scanned area.
            context.first_areas[own.entries[entry].name] = static_cast<std::uint16_t>(area + 1);
          } catch (RunEnd&) {
            // A failed write-out of the list ends the run with the screen as shown so far.
            display.Flush();
            throw;
          }
        }
        display.PollAbortKey();
      }
      if (has_entries && !last_matched) {
        display.SetCurrentFile(last_name);
        display.SetCheckingArea(partner_name);
        display.PollAbortKey();
      }
    }
    // The own index is first read to its end in the first pairing.
    if (first_pairing) RaiseIfRecorded(display, own.read_end);
    first_pairing = false;
  }

  if (unchanged != 0)
    NoteUnchangedMatches(state, static_cast<std::uint32_t>(std::min<std::size_t>(unchanged, UINT32_MAX)));

  // The scan's reader of FILES.RA reads on to its end and is closed, then the
  // own index is closed.
  RaiseIfRecorded(display, board.area_read_end);
  RaiseIfRecorded(display, board.area_close_end);
  RaiseIfRecorded(display, own.close_end);
}

}  // namespace qb
