#include "screen/screen_platform.h"

#include <algorithm>

#include "platform/run_end.h"
#include "platform/signals.h"

namespace qb {
namespace {

// KeyWaiting and Tick run once per index entry, millions of times a run; the
// clock is looked at only every so many calls. That stride doubles while the
// looks come closer together than kDenseLooks and falls back to the least one
// as soon as they do not, so a look is never far behind the clock.
constexpr int kCallsPerClockLook = 32;
constexpr int kMostCallsPerClockLook = 256;
constexpr auto kDenseLooks = std::chrono::microseconds(500);
constexpr auto kKeyReadInterval = std::chrono::milliseconds(5);
constexpr auto kFrameInterval = std::chrono::milliseconds(33);

constexpr std::string_view kBreakEcho = "^C\r\n";

int NextStride(int& stride, ScreenPlatform::Clock::duration since_last_look) {
  stride = since_last_look < kDenseLooks ? std::clamp(stride * 2, kCallsPerClockLook, kMostCallsPerClockLook)
                                         : kCallsPerClockLook;
  return stride;
}

}  // namespace

ScreenPlatform::ScreenPlatform(std::unique_ptr<ScreenBackend> backend, std::uint8_t start_attribute)
    : screen_(start_attribute),
      backend_(std::move(backend)),
      quiet_(!backend_->Interactive() && !backend_->ReadsKeys()) {}

void ScreenPlatform::ConsoleWrite(std::string_view text) {
  for (int bells = screen_.ConsoleWrite(text); bells > 0; --bells) backend_->Beep();
  backend_->ConsoleText(text);
  Tick();
  ActOnSignals();
}

bool ScreenPlatform::KeyWaiting() {
  if (BreakPending() || TerminationPending() != 0) return true;
  if (keys_.empty()) ReadKeysWhenDue();
  return !keys_.empty();
}

int ScreenPlatform::NextKey() {
  ActOnSignals();
  if (keys_.empty()) backend_->ReadKeys(keys_);
  if (keys_.empty()) return 0;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScreenPlatform::Tick() {
  if (--frame_countdown_ > 0) return;
  const Clock::time_point now = now_();
  frame_countdown_ = NextStride(frame_countdown_stride_, now - last_frame_look_);
  last_frame_look_ = now;
  if (now < next_frame_) return;
  next_frame_ = now + kFrameInterval;
  if (presented_once_ && presented_generation_ == screen_.Generation()) return;
  backend_->Present(screen_.Image());
  presented_generation_ = screen_.Generation();
  presented_once_ = true;
}

std::uint64_t ScreenPlatform::PollQuietlyWithLooks(std::uint64_t polls) {
  std::uint64_t made = 0;
  while (made < polls) {
    if (!keys_.empty() || BreakPending() || TerminationPending() != 0) break;
    // Polls that only count down, with no clock look among them.
    const int free = std::min(frame_countdown_, key_countdown_) - 1;
    if (free > 0) {
      const auto step =
          static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(free), polls - made));
      frame_countdown_ -= step;
      key_countdown_ -= step;
      made += static_cast<std::uint64_t>(step);
      continue;
    }
    // This poll looks at the clock for the frame: when one is due the caller
    // makes the poll, after bringing the screen up to date. A backend that
    // draws nothing needs no frame.
    if (frame_countdown_ <= 1) {
      const Clock::time_point now = now_();
      if (now >= next_frame_ && backend_->Interactive()) break;
      if (now >= next_frame_) next_frame_ = now + kFrameInterval;
      frame_countdown_ = NextStride(frame_countdown_stride_, now - last_frame_look_);
      last_frame_look_ = now;
    } else {
      --frame_countdown_;
    }
    // Reading the keys shows nothing; a key found is taken by the caller's poll.
    ReadKeysWhenDue();
    if (!keys_.empty()) {
      // This poll's Tick is made; the caller's poll repeats it harmlessly.
      break;
    }
    ++made;
  }
  return made;
}

void ScreenPlatform::Finish(bool normal_end) {
  if (!normal_end) backend_->LeaveBelowScreen();
  backend_->Present(screen_.Image());
  presented_generation_ = screen_.Generation();
  presented_once_ = true;
  backend_->Restore(screen_.Image());
}

void ScreenPlatform::ReadKeysWhenDue() {
  if (--key_countdown_ > 0) return;
  const Clock::time_point now = now_();
  key_countdown_ = NextStride(key_countdown_stride_, now - last_key_look_);
  last_key_look_ = now;
  if (now < next_key_read_) return;
  next_key_read_ = now + kKeyReadInterval;
  backend_->ReadKeys(keys_);
}

void ScreenPlatform::BreakAction() {
  ClearBreak();
  // The keys typed before the break go with it.
  backend_->ReadKeys(keys_);
  keys_.clear();
  screen_.ConsoleWrite(kBreakEcho);
  backend_->ConsoleText(kBreakEcho);
  EndRun(EndKind::Break, 255);
}

void ScreenPlatform::ActOnSignals() {
  if (BreakPending()) BreakAction();
  if (int signal = TerminationPending(); signal != 0) {
    ClearTermination();
    EndRun(EndKind::Signal, 128 + signal);
  }
}

}  // namespace qb
