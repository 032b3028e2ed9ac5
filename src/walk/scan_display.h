// The status fields of a scan, written lazily. Per current entry the scan shows
// the entry's name, the comparison area's name and, per match, the tally; most
// of those writes are overwritten before anyone can see them. So the writes are
// held back and made just before the screen can be seen (a poll that shows,
// a console line, any end), giving the screen the scan loop would have shown
// at that point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/screen_platform.h"
#include "screen/status_display.h"
#include "text/text.h"

namespace qb {

class ScanDisplay {
 public:
  explicit ScanDisplay(ScreenPlatform& platform) : platform_(platform) {}

  void SetCurrentFile(std::string_view name) {
    current_file_ = name;
    current_file_pending_ = true;
  }
  // A name wider than the value field runs on into the rows below, so a
  // held-back write is dropped only when a later one covers all of it.
  void SetCheckingArea(std::string_view name) {
    // The same area again, as for every entry of a pairing, stays one write.
    if (!IsLastCheckingArea(name)) {
      while (!checking_areas_.empty() && Width(checking_areas_.back()) <= Width(name))
        checking_areas_.pop_back();
      checking_areas_.push_back(name);
    }
    // Either way this write is now the last one, after a tally held back.
    areas_before_tally_ = std::min(areas_before_tally_, checking_areas_.size() - 1);
  }
  // The longest area names run on over the tally's field, so the tally keeps
  // its place among the held-back checking-area writes: after every one set
  // before it. A later tally covers an earlier one unless it is narrower.
  void SetDupCount(std::int64_t tally) {
    // A narrower tally leaves the earlier one's last digits showing, so that
    // one is made first.
    if (tally_pending_ && Narrower(tally, tally_)) Flush();
    tally_ = tally;
    tally_pending_ = true;
    areas_before_tally_ = checking_areas_.size();
  }
  // Makes the held-back writes, in the order they were asked for.
  void Flush();

 private:
  static std::size_t Width(std::string_view name) { return std::max(name.size(), kValueFieldWidth); }
  static std::size_t TallyWidth(std::int64_t tally) { return NumberDigits(tally).View().size(); }
  // Only a smaller tally, or one after a negative (its sign takes a column),
  // can be narrower; the tally only grows, so the widths are rarely worked out.
  static bool Narrower(std::int64_t tally, std::int64_t than) {
    return (tally < than || than < 0) && TallyWidth(tally) < TallyWidth(than);
  }
  // The names are views of the board's area names: the same area, the same view.
  bool IsLastCheckingArea(std::string_view name) const {
    return !checking_areas_.empty() && checking_areas_.back().data() == name.data() &&
           checking_areas_.back().size() == name.size();
  }

  ScreenPlatform& platform_;
  std::string_view current_file_;
  bool current_file_pending_ = false;
  // The held-back writes of the two fields that overlap, in the order they
  // are made: checking_areas_[0, areas_before_tally_), the tally if one is
  // pending, then the rest of checking_areas_.
  std::vector<std::string_view> checking_areas_;  // each narrower than the one before
  std::size_t areas_before_tally_ = 0;
  bool tally_pending_ = false;
  std::int64_t tally_ = 0;
};

}  // namespace qb
