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

void ScreenReplay::BeginScan(AreaNumber area, const ScanPartners& partners, std::int64_t tally) {
  area_ = area;
  passed_over_ = partners.passed_over;
  tally_at_start_ = tally;
  fed_index_ = partners.first;
  last_match_given_ = {};
}

// Gives the display the checking-area writes of the partners up to `up_to`
// that it has not been given yet. A later write covers an earlier one unless
// the earlier name is wider, so of those only the names wider than the field
// and the last one can still show.
void ScreenReplay::FeedCheckingAreas(AreaNumber up_to) {
  const std::vector<AreaNumber>& in_use = board_.areas_in_use;
  // The partners not fed yet stand at areas_in_use[fed_index_, end).
  const auto end = static_cast<std::size_t>(
      std::upper_bound(in_use.begin() + static_cast<std::ptrdiff_t>(fed_index_), in_use.end(), up_to) -
      in_use.begin());
  const ScanPartners to_feed{in_use, fed_index_, end, passed_over_};
  const std::size_t last = to_feed.LastPosition();
  if (last != end) {
    for (auto it = std::lower_bound(wide_partners_.begin(), wide_partners_.end(), fed_index_);
         it != wide_partners_.end() && *it < last; ++it)
      if (to_feed.IsPartner(*it)) display_.SetCheckingArea(board_.AreaName(in_use[*it]));
    display_.SetCheckingArea(board_.AreaName(in_use[last]));
  }
  fed_index_ = std::max(fed_index_, end);
}

// The loop's writes up to and with its last match by `point`, which the
// display has not had yet: the checking areas up to the match's partner,
// then the tally as that match showed it. When the pairing went on past the
// match and `point` lies in a later pairing, the pairing's later entries
// wrote the partner's name once more, after the tally, whose field the
// longest names run on over.
void ScreenReplay::ShowTallyAtLastMatch(const LoopProgress& progress, std::int64_t tally, LoopPoint point) {
  const LoopPoint match = progress.last_match;
  FeedCheckingAreas(match.partner);
  // A match shows the tally before it is entered: one less than the loop's
  // count after a match that counted.
  display_.SetDupCount(progress.last_counts ? tally - 1 : tally);
  last_match_given_ = match;
  const bool pairing_went_on = match.entry < board_.Index(area_).Records() - 1;
  if (pairing_went_on && match.partner != point.partner)
    display_.SetCheckingArea(board_.AreaName(match.partner));
}

// The loop's writes after its last match, up to `point`: the checking areas up
// to the point's partner and the point's entry as the current file. The name
// written at the point itself comes after the tally unless the point is the
// last match (then it came just before it).
void ScreenReplay::ShowPoint(LoopPoint last_match, LoopPoint point) {
  FeedCheckingAreas(point.partner);
  if (last_match != point) display_.SetCheckingArea(board_.AreaName(point.partner));
  display_.SetCurrentFile(board_.names.Name(board_.Index(area_).names[point.entry]));
}

std::int64_t ScreenReplay::ShowProgress(const LoopProgress& progress, LoopPoint point) {
  // Before the first pairing, or over an empty index, the loop has written nothing yet.
  if (point.partner == kBeforeFirstPairing || board_.Index(area_).names.empty()) return tally_at_start_;
  const std::int64_t tally = tally_at_start_ + progress.matches;
  // A last match given before needs nothing more: its tally stands before
  // every write given since, as in the loop.
  if (progress.last_match.partner != kBeforeFirstPairing && progress.last_match > last_match_given_)
    ShowTallyAtLastMatch(progress, tally, point);
  ShowPoint(progress.last_match, point);
  return tally;
}

}  // namespace qb
