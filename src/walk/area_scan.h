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
#include "walk/scan_partners.h"
#include "walk/screen_replay.h"

namespace qb {

// A line of the list, in DupeList::Lines.
using ListLineIndex = Id<struct ListLineKind>;

// What one scan has, from its start in ScanArea to its end.
struct ScanUnderWay {
  AreaNumber area = AreaNumber::None();
  AreaCount* count = nullptr;  // its count
  // Its partners up to where its pairings stop (WhereScanStops).
  ScanPartners partners;
  // By counted entry: its line in the list once it has one (the room kept
  // from scan to scan).
  std::vector<ListLineIndex> lines;
};

// What the walk keeps for every scan, and the scan under way.
struct WalkContext {
  WalkContext(ScanRun& run_state, const BoardSnapshot& snapshot);

  ScanRun& state;
  const BoardSnapshot& board;
  ScreenReplay replay;  // the screen's half of the scans
  // Ascending positions in areas_in_use of the areas whose table ends the
  // run when it is loaded as a partner's: an index that could not be opened
  // gives its "Cannot Open " line, one whose reading or closing failed that
  // failure. (With /S the single area may stand among them; its scan passes
  // over it, as it passes over its pairing.)
  std::vector<std::size_t> failing_tables;
  ScanUnderWay scan;
};

// Where a scan with `partners` (all of them) stops: its pairings are those
// with the partners before areas_in_use[end], and then it ends the run, or
// not. A failure of the own index's reading ends the scan after the first
// pairing, the one that reads it to its end; a partner whose table ends the
// run (`failing_tables`, as in WalkContext) ends it before that partner's
// pairing. Whichever comes first stops it.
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
                        AreaNumber area, const ScanPartners& partners);

// Compares area `area` (in use) with each of its partners (count.partners),
// entering in the list the steps that CountArea made (`count` gives its
// lines up to the list). The matches go to the list in the order: partner,
// current entry, table entry.
void ScanArea(WalkContext& context, AreaNumber area, AreaCount& count);

}  // namespace qb
