#include "walk/scan_display.h"

namespace qb {

void ScanDisplay::Flush() {
  // The current file lies on a row of its own; the checking area may run on
  // over the tally, so those two keep their order.
  const std::size_t before_tally = tally_pending_ ? areas_before_tally_ : checking_areas_.size();
  for (std::size_t k = 0; k < before_tally; ++k) ShowCheckingArea(platform_, checking_areas_[k]);
  if (tally_pending_) ShowDupCount(platform_, tally_);
  for (std::size_t k = before_tally; k < checking_areas_.size(); ++k)
    ShowCheckingArea(platform_, checking_areas_[k]);
  checking_areas_.clear();
  tally_pending_ = false;
  areas_before_tally_ = 0;
  if (current_file_pending_) ShowCurrentFile(platform_, current_file_);
  current_file_pending_ = false;
}

}  // namespace qb
