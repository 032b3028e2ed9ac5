// The screen's half of a scan: the step-by-step loop writes the current file,
// the checking area and the tally for every entry of every pairing, and the
// counting half (match_counting.h) makes only the steps that match. When the
// screen can be seen (a frame, a key poll, a console line, an end), this
// works out what the loop would have written by then and gives the display
// those writes that still show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "board/board_snapshot.h"
#include "walk/match_counting.h"
#include "walk/scan_display.h"
#include "walk/scan_partners.h"

namespace qb {

class ScreenPlatform;

class ScreenReplay {
 public:
  ScreenReplay(const BoardSnapshot& board, ScreenPlatform& platform);

  // A scan of `area` with `partners` begins, the list's tally at `tally`.
  void BeginScan(AreaNumber area, const ScanPartners& partners, std::int64_t tally);
  // Gives the display what the loop has written by `point` since it was last
  // brought up to date, as far as it still shows, and gives the loop's tally
  // at `point`. `entries` are the scan's.
  std::int64_t ShowLoopState(std::span<const ScanEntry> entries, LoopPoint point) {
    return ShowProgress(ProgressBy(board_, entries, point), point);
  }
  // The same with the loop's progress by `point` worked out beforehand.
  std::int64_t ShowProgress(const LoopProgress& progress, LoopPoint point);
  // Makes the display's held-back writes.
  void Flush() { display_.Flush(); }

 private:
  void FeedCheckingAreas(AreaNumber up_to);
  // ShowProgress's two steps; the second inline, as every scan ends with it.
  void ShowTallyAtLastMatch(const LoopProgress& progress, std::int64_t tally, LoopPoint point);
  inline void ShowPoint(LoopPoint last_match, LoopPoint point);

  const BoardSnapshot& board_;
  ScanDisplay display_;
  // The positions in areas_in_use of the areas whose names are wider than the
  // status field, so that they run on into the rows below.
  std::vector<std::size_t> wide_partners_;
  AreaNumber area_ = AreaNumber::None();
  AreaNumber passed_over_ = AreaNumber::None();  // of the scan's partners
  std::int64_t tally_at_start_ = 0;
  // The display has been given the checking areas of the partners before
  // areas_in_use[fed_index_], and the loop's writes up to and with the tally
  // of its match at last_match_given_ (partner kBeforeFirstPairing: none yet).
  std::size_t fed_index_ = 0;
  LoopPoint last_match_given_;
};

}  // namespace qb
