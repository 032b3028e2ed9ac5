#include "walk/screen_replay.h"

#include <algorithm>

#include "screen/status_display.h"

namespace qb {

ScreenReplay::ScreenReplay(const BoardSnapshot& board, ScreenPlatform& platform)
    : board_(board), display_(platform) {
  const std::vector<AreaNumber>& in_use = board.areas_in_use;
  for (std::size_t k = 0; k < in_use.size(); ++k)
    if (board.AreaName(in_use[k]).size() > kValueFieldWidth) wide_partners_.push_back(k);
}

void ScreenReplay::BeginScan(AreaNumber area, std::size_t first_partner_index, std::int64_t tally) {
  area_ = area;
  tally_at_start_ = tally;
  fed_index_ = first_partner_index;
  tally_fed_ = {};
}

// Gives the display the checking-area writes of the partners up to `up_to`
// that it has not been given yet. A later write covers an earlier one unless
// the earlier name is wider, so of those only the names wider than the field
// and the last one can still show.
void ScreenReplay::FeedCheckingAreas(AreaNumber up_to) {
  const std::vector<AreaNumber>& in_use = board_.areas_in_use;
  const auto end = static_cast<std::size_t>(
      std::upper_bound(in_use.begin() + static_cast<std::ptrdiff_t>(fed_index_), in_use.end(), up_to) -
      in_use.begin());
  std::size_t last = end;
  for (std::size_t k = end; k > fed_index_; --k) {
    if (in_use[k - 1] == area_) continue;
    last = k - 1;
    break;
  }
  if (last != end) {
    for (auto it = std::lower_bound(wide_partners_.begin(), wide_partners_.end(), fed_index_);
         it != wide_partners_.end() && *it < last; ++it)
      if (in_use[*it] != area_) display_.SetCheckingArea(board_.AreaName(in_use[*it]));
    display_.SetCheckingArea(board_.AreaName(in_use[last]));
  }
  fed_index_ = std::max(fed_index_, end);
}

std::int64_t ScreenReplay::ShowProgress(const LoopProgress& progress, LoopPoint point) {
  const IndexSnapshot& own = board_.Index(area_);
  if (point.partner == kBeforeFirstPairing || own.names.empty()) return tally_at_start_;

  const std::int64_t tally = tally_at_start_ + progress.matches;
  const LoopPoint last_match = progress.last_match;
  const std::uint32_t last_entry = own.Records() - 1;
  if (last_match.partner != kBeforeFirstPairing && last_match > tally_fed_) {
    // A match shows the tally before it is entered: one less than the loop's
    // count after a match that counted.
    FeedCheckingAreas(last_match.partner);
    display_.SetDupCount(progress.last_counts ? tally - 1 : tally);
    tally_fed_ = last_match;
    if (last_match.partner != point.partner && last_match.entry < last_entry)
      display_.SetCheckingArea(board_.AreaName(last_match.partner));
  }
  FeedCheckingAreas(point.partner);
  if (last_match != point) display_.SetCheckingArea(board_.AreaName(point.partner));
  display_.SetCurrentFile(board_.names.Name(own.names[point.entry]));
  return tally;
}

}  // namespace qb
