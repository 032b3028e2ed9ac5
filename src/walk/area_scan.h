// The scan of one area against its partners, over a board snapshot: the
// inner two loops of the walk (walk_areas.h, which works an example through).
// The steps that CountArea made (match_counting.h) on the team are entered in
// the list here, on the main thread, in the loop's order, up to each key poll
// that shows something (a frame, a key, a signal) and each failure before it
// is met, so that these meet the list and the tally exactly as the loop would
// have left them; a scan that nothing interrupts takes its lines whole at its
// end. screen_replay.h gives the screen what the loop would have shown
// whenever it can be seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "walk/match_counting.h"
#include "walk/screen_replay.h"

namespace qb {

// A line of the list, in DupeList::Lines.
using ListLineIndex = Id<struct ListLineKind>;

// What the walk keeps from scan to scan.
struct ScanContext {
  ScanContext(ScanRun& run_state, const BoardSnapshot& snapshot);

  ScanRun& state;
  const BoardSnapshot& board;
  AreaCount* count = nullptr;        // the scan under way, counted
  std::vector<ListLineIndex> lines;  // by counted entry: its line in the list once it has one
  ScreenReplay replay;               // the screen's half of the scan
  // Ascending positions in areas_in_use of the partners whose table ends the
  // run when it is loaded: an index that could not be opened gives its
  // "Cannot Open " line, one whose reading or closing failed that failure
  // (with /S, the single area left out).
  std::vector<std::size_t> failing_tables;
  AreaNumber area = AreaNumber::None();           // the area being scanned
  AreaNumber last_partner = kBeforeFirstPairing;  // of the last pairing begun
};

// Where a scan of `area` whose first partner is at areas_in_use[first] stops
// (`single`: the /S area, or none):
// its pairings are those with the partners at areas_in_use[first, end), and
// then it ends the run, or not. A failure of the own index's reading ends the
// scan after the first pairing, the one that reads it to its end; a partner
// whose table ends the run (`failing_tables`, as in ScanContext) ends it before
// that partner's pairing. Whichever comes first stops it.
struct ScanStop {
  enum class Failure {
    None,          // the scan goes through (it may still end on a close)
    OwnIndexRead,  // the own index's read_end, after the pairing before `end`
    PartnerTable,  // the table of areas_in_use[end]
  };
  std::size_t end;
  Failure failure;
  bool operator==(const ScanStop&) const = default;
};
ScanStop WhereScanStops(const BoardSnapshot& board, std::span<const std::size_t> failing_tables,
                        AreaNumber single, AreaNumber area, std::size_t first);

// Compares area `area` (in use) with each of its partners: the areas in use
// after it, or with /S every other area in use, entering in the list the
// steps that CountArea made (`count` gives its lines up to the list). The
// matches go to the list in the order: partner, current entry, table entry.
void ScanArea(ScanContext& context, AreaNumber area, AreaCount& count);

}  // namespace qb
