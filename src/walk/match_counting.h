// The counting half of a scan: which of the scanned area's entries is queued
// for which partner, how many matches one step adds, and when a line is full.
// It reads only the snapshot, so that the areas of a walk are counted on
// several threads at once; the walk then enters the steps in the list, in
// area order, on the main thread (area_scan.h). The screen's half is
// screen_replay.h.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "board/board_snapshot.h"
#include "dupelist/list_line.h"
#include "walk/scan_partners.h"

namespace qb {

// A shared entry of the scanned area that some partner holds too.
struct ScanEntry {
  std::uint32_t position;      // in the scanned area's index
  NameId name;                 // the stored name's id
  HoldingIndex own_holding;    // the scanned area's holding of its comparable name
  HoldingIndex first_partner;  // the holding of its first partner
  HoldingIndex end_holding;    // the name's closing holding
  bool listed_elsewhere;       // its matches change nothing, not even the tally
};

// A point of the step-by-step loop: just after the comparisons of entry
// `entry` with partner `partner`, before its key poll. Points compare in the
// loop's order: by partner, then by entry.
struct LoopPoint {
  AreaNumber partner = kBeforeFirstPairing;
  std::uint32_t entry = 0;
  bool operator==(const LoopPoint&) const = default;
  auto operator<=>(const LoopPoint&) const = default;
};

// The loop's point at the end of the pairings with `partners`, after the own
// index's last entry (of `records`, at least one): where a scan that makes
// all its pairings ends (CountArea counts the loop's progress by it ahead,
// AreaCount::at_end), and where a failure met after the pairings before it
// shows the loop (area_scan.cpp).
inline LoopPoint EndOfPairings(const ScanPartners& partners, std::uint32_t records) {
  return {partners.Last(), records - 1};
}

// What the loop has counted of a scan by a point: the matches that count
// (those of entries not listed elsewhere), and its last match of any entry.
struct LoopProgress {
  std::int64_t matches = 0;
  LoopPoint last_match;      // partner kBeforeFirstPairing: none yet
  bool last_counts = false;  // the last match is one of those that count
};
// Worked out from the holdings alone, entry by entry (walk_areas.h works an
// example through).
LoopProgress ProgressBy(const BoardSnapshot& board, std::span<const ScanEntry> entries, LoopPoint point);

// The matches of one entry with one partner, entered in the list as one step.
struct CountedStep {
  AreaNumber partner;
  EntryIndex entry;
  std::uint32_t position;  // the entry's, in the scanned area's index
  std::uint32_t matches;
};

// A scan of one area, counted.
struct AreaCount {
  ScanPartners partners;           // all of them, as for a scan that goes through
  std::vector<ScanEntry> entries;  // in index order
  std::vector<CountedStep> steps;  // in the loop's order: by partner, then by entry
  std::uint64_t extra_polls = 0;   // PollsBeyondOneAPairing(steps)
  LoopProgress at_end;             // by EndOfPairings(partners, ...)
  // The list lines the steps make, in the order they make them, with all
  // their fields, and the matches of all the steps: what the list takes at
  // once when nothing comes between the steps.
  std::vector<ListLine> lines;
  std::int64_t matches = 0;
  // With every match (the JSON and CSV forms): each step's matches by its
  // line among `lines`, in the order of the steps.
  std::vector<LineMatches> by_line;
};

// Whether the walk makes a key poll just before `step`, after the entry
// before it: before every step but one of the own index's first entry. These
// and the poll after the pairing's last entry are all the polls a pairing
// makes (scan_polls.h says why).
inline bool PollBeforeStep(const CountedStep& step) {
  return step.position > 0;
}
// The polls of the pairings of `steps` (a scan's, or the first of them)
// beyond the one after each pairing's last entry.
std::uint64_t PollsBeyondOneAPairing(std::span<const CountedStep> steps);

// A set of areas that gives up its lowest: a bit an area, and a bit for each
// word of them that has one set, so that the lowest is two word scans away.
class AreaSet {
 public:
  explicit AreaSet(std::size_t areas);

  bool Empty() const { return size_ == 0; }
  // `area` must not be in the set yet.
  void Add(AreaNumber area);
  // Takes the lowest area out; the set must not be empty.
  AreaNumber TakeLowest();

 private:
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint64_t> words_;  // bit k of words_[w]: bits_[64 w + k] has a bit set
  std::size_t lowest_word_ = 0;       // no word of words_ before it has a bit set
  std::size_t size_ = 0;
};

// Scratch space of one counting thread, kept from area to area so that its
// room is allocated once.
struct CountScratch {
  explicit CountScratch(const BoardSnapshot& board);

  std::vector<EntryIndex> queue_heads;  // by partner area: the entry queued last for it, or none
  AreaSet waiting;                      // the partners with entries queued
  std::vector<EntryIndex> taken;        // the entries of the pairing under way
  struct Queued {
    HoldingIndex next_holding;  // the holding of the partner whose matches come next
    EntryIndex queued_before;   // the entry queued for that partner before it, or none
    EntryIndex first_of_name;   // the first entry of its stored name, whose line it shares
  };
  std::vector<Queued> queued;  // by entry
  // By an entry that is first of its name: its line, once the first match has made it.
  std::vector<NewLineIndex> line_of;
  std::vector<std::uint64_t> names;  // scratch: stored name and entry, to find an area's lines
};

// Counts the scan of area `area`, which is in use and whose index opened:
// every step that changes the list, in the step-by-step loop's order, with
// the partners PartnersOf gives (`single_area`: /S). With `every_match` (the JSON and CSV forms keep every
// match's area) an entry's matches with every partner are steps; else only those that its line takes.
void CountArea(const BoardSnapshot& board, AreaNumber area, bool single_area, bool every_match,
               CountScratch& scratch, AreaCount& count);

}  // namespace qb
