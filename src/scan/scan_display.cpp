#include "scan/scan_display.h"

namespace qb {

void ScanDisplay::Flush() {
  // The two fields lie on different rows, so only the order within each matters.
  for (std::string_view name : checking_areas_) ShowCheckingArea(state_, name);
  checking_areas_.clear();
  if (current_file_pending_) ShowCurrentFile(state_, current_file_);
  current_file_pending_ = false;
}

}  // namespace qb
