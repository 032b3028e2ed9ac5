// The scan of one area against its partners, over a board snapshot. Its
// contract is the step-by-step loop that ModelScan in
// tests/walk/scan_model_test.cpp spells out: for each partner, each entry of
// the area shown and compared with every entry of the partner's index, each
// match shown and entered in the list, then a key poll. The scan has that
// loop's effect, list, tally, screen and all, while it visits only the
// entries that match and enters the k matches of one entry with one partner
// as one step.
//
// A worked example. Three areas:
//
//   area 1: [0] A.ZIP  [1] B.ZIP
//   area 2: [0] B.ZIP  [1] B.ZIP
//   area 3: [0] A.ZIP  [1] B.ZIP
//
// FinishBoard gives every name that two areas hold its holdings: the areas
// that hold it, ascending, each with the count of the name's entries in the
// areas before it, and a closing holding with all of them. For instance:
//
//   A.ZIP  holdings[0] {1, 0}  [1] {3, 1}  [2] {kNoArea, 2}
//   B.ZIP  holdings[3] {1, 0}  [4] {2, 1}  [5] {3, 3}  [6] {kNoArea, 4}
//
// so that area 2 holds B.ZIP 3 - 1 = 2 times. Each index's shared entries
// carry their own holding: area 1's A.ZIP holding 0, its B.ZIP holding 3.
//
// Counting area 1 queues A.ZIP for its first partner, the next holding
// (area 3), and B.ZIP for area 2. The pairing with area 2 takes B.ZIP: one
// step of its 2 matches, which makes the line "B.ZIP 1 2 2" (tally 2), and
// B.ZIP is queued again, for area 3. The pairing with area 3 takes A.ZIP (a
// step of 1 match, the line "A.ZIP 1 3") and then B.ZIP (1 match,
// "B.ZIP 1 2 2 3"): tally 4. Area 2's two B.ZIP entries stand on area 1's
// line (listed elsewhere), so their matches with area 3 change nothing, not
// even the tally: counting queues neither, and only the screen shows their
// matches. Area 3 has no partner after it. A pairing with nothing queued,
// such as area 2's with area 3, has no step and one key poll, counted at
// once with every other poll of its scan.
//
// match_counting.h does the counting, on the walk's threads, an area apart
// from every other: a line stands under the first area that holds its name
// and has a later partner, and only that area's scan adds to it, so once
// FinishBoard has marked the entries listed elsewhere, no area's counting
// depends on another's. ScanArea then makes the scan's key polls on the main
// thread and enters the counted steps in the list in the loop's order, up to
// each poll that shows something (a frame, a key, a signal) and each failure
// before it is met, so that these meet the list and the tally exactly as the
// loop would have left them; a scan that nothing interrupts takes its lines
// whole at its end.
// screen_replay.h gives the screen what the loop would have shown whenever it
// can be seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "walk/match_counting.h"
#include "walk/screen_replay.h"

namespace qb {

// What the walk keeps from scan to scan.
struct ScanContext {
  ScanContext(ScanRun& run_state, const BoardSnapshot& snapshot);

  ScanRun& state;
  const BoardSnapshot& board;
  AreaCount* count = nullptr;        // the scan under way, counted
  std::vector<std::uint32_t> lines;  // by counted entry: its list line once it has one, else kNotCounted
  ScreenReplay replay;               // the screen's half of the scan
  // Ascending positions in areas_in_use of the partners whose table ends the
  // run when it is loaded: an index that could not be opened gives its
  // "Cannot Open " line, one whose reading or closing failed that failure
  // (with /S, the single area left out).
  std::vector<std::size_t> failing_tables;
  std::uint32_t area = 0;          // the area being scanned
  std::uint32_t last_partner = 0;  // of the last pairing begun; 0 before the first
};

// Compares area `area` (in use) with each of its partners: the areas in use
// after it, or with /S every other area in use, entering in the list the
// steps that CountArea made (`count` gives its lines up to the list). The
// matches go to the list in the order: partner, current entry, table entry.
void ScanArea(ScanContext& context, std::uint32_t area, AreaCount& count);

}  // namespace qb
