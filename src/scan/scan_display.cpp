#include "scan/scan_display.h"

#include "run/run_state.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"

namespace qb {

namespace {

// Whether the next Tick or key poll may draw a frame, read keys or act on a
// signal. Until the platform can tell, assume it may.
bool ObservationDue(ScreenPlatform&) { return true; }

}  // namespace

void ScanDisplay::Flush() {
  // The two fields lie on different rows, so only the order within each matters.
  for (std::string_view name : checking_areas_) ShowCheckingArea(state_, name);
  checking_areas_.clear();
  if (current_file_pending_) ShowCurrentFile(state_, current_file_);
  current_file_pending_ = false;
}

void ScanDisplay::PollAbortKey() {
  ScreenPlatform& platform = *state_.Platform;
  if (ObservationDue(platform)) {
    Flush();
    platform.Tick();
  }
  CheckAbortKey(state_);
}

}  // namespace qb
