// The area walk and the pairwise scan of the file areas' names. The walk has
// the effect of this loop, the one Quellbrand's DOS version runs (its
// executable form is ModelScan in tests/walk/scan_model_test.cpp); on the
// right, what does each step here:
//
//   for each area N in use (with /S, the one it names)       ScanAreas (walk_areas.cpp)
//     show N's label                                         ShowAreaLabel
//     for each partner M: the areas in use after N,          MakePairings (area_scan.cpp)
//         with /S every other one
//       load M's table; one that fails ends the run          WhereScanStops, RaiseTableEnd
//       for each entry E of N's index, in order
//         show E's name and M's name                         ScreenReplay: ShowPoint
//         for each entry of M's table that E's name matches  CountArea: one CountedStep
//           show the tally; RecordDuplicate(E, N, M)         ShowTallyAtLastMatch; EnterSteps
//         poll the keyboard                                  ScanPolls, PollThatShows
//       a failed read of N's own index ends the run here     WhereScanStops
//     a failed read or close of FILES.RA or N's index        ScanArea (RaiseIfRecorded)
//
// It visits only the entries that match, counts an entry's matches with one
// partner as one step, and counts the scans on the team's threads before
// replaying them on this one, yet keeps what can be seen of the loop the
// same: the list at every write-out (the steps go into the list in the
// loop's order, so a write-out, due by the clock as in the loop, writes a
// list the loop had, and one at a poll that shows the list it had there),
// the tally at every poll that shows and at the end, the screen's frames
// (each shows what the loop had written by its poll), and the moment of a
// failure (after the same pairing, with the list and the screen as the loop
// left them).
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
//   A.ZIP  holdings[0] {1, 0}  [1] {3, 1}  [2] {none, 2}
//   B.ZIP  holdings[3] {1, 0}  [4] {2, 1}  [5] {3, 3}  [6] {none, 4}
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
// matches. Area 3 has no partner after it.
//
// Area 1's scan polls four times: after entry 0 with area 2 (before B.ZIP's
// step), after entry 1 with area 2, after entry 0 with area 3 (between its
// two steps) and after entry 1 with area 3. A pairing with nothing queued,
// such as area 2's with area 3, has no step and polls once, after its last
// entry.
//
// Say the poll after entry 0 with area 3 shows. ProgressBy works out the
// loop's state at that point, {partner 3, entry 0}, from the holdings alone,
// entry by entry. A.ZIP (entry 0) has been compared with every partner up to
// and with area 3, so the holding it has reached (HoldingReached) is its
// closing one, holdings[2], and it has matched (MatchesBefore)
// holdings[2].before - holdings[1].before = 1 time, last with area 3
// (PartnerOfLastMatch). B.ZIP (entry 1) comes after entry 0, so it has not
// been compared with area 3 yet: it has reached area 3's holding,
// holdings[5], and matched holdings[5].before - holdings[4].before = 2
// times, last with area 2. (With /S 2 the own holding lies among the
// partners' and its entries are taken off: area 2's entry 1 at the same
// point has reached holdings[5] too, and matched 3 - 0 - (3 - 1) = 1 time,
// with area 1.) The loop's tally is then 3 and its last match A.ZIP's with
// area 3, one that counts, so the tally field shows 2, the value before that
// match.
//
// The screen replay then gives the display the loop's writes up to that
// match (ShowTallyAtLastMatch): the checking areas it has not had since the
// last poll that showed (FeedCheckingAreas), of which a later name covers an
// earlier one, so that only area 3's name is written, unless area 2's were
// wider than the field (50 columns), whose tail would still show beyond it
// and is written first; then the tally, 2. The writes after the match up to
// the point (ShowPoint) are only the current file, A.ZIP, as the point is the
// match's own; at a later point area 3's name would be written again, after
// the tally, whose field the longest names run on over.
#pragma once

#include <optional>

namespace qb {

struct ScanRun;
struct BoardSnapshot;
class TaskTeam;

// Walks FILES.RA (all areas, or the one SingleArea names) and records every
// match in the list. The load starts `team` unless it is there already; it
// is left to the caller, whose list's last write-outs may use it too.
void WalkAreas(ScanRun& state, std::optional<TaskTeam>& team);
void WalkAreas(ScanRun& state);
// The walk over a board already read (WalkAreas reads it with LoadBoard),
// its areas counted on the team's threads; or on this thread alone.
void WalkSnapshot(ScanRun& state, const BoardSnapshot& board, TaskTeam& team);
void WalkSnapshot(ScanRun& state, const BoardSnapshot& board);

}  // namespace qb
