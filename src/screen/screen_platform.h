// The screen platform: the virtual screen, the keyboard and the break key, on
// top of a backend that presents them (a terminal, or nothing when headless).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "platform/signals.h"
#include "screen/virtual_screen.h"
#include "terminal/screen_backend.h"

namespace qb {

class ScreenPlatform {
 public:
  using Clock = std::chrono::steady_clock;
  using ClockReader = Clock::time_point (*)();

  explicit ScreenPlatform(std::unique_ptr<ScreenBackend> backend, std::uint8_t start_attribute = 0x07);

  VirtualScreen& Screen() { return screen_; }
  ScreenBackend& Backend() { return *backend_; }

  // The console output: writes at the cursor in CurrentAttribute, presents
  // when a frame is due, then acts on a pending break key or termination
  // signal. Every backend is given the text; only those that draw nothing
  // show it.
  void ConsoleWrite(std::string_view text);
  // A pending break key or termination signal counts as a waiting key.
  bool KeyWaiting();
  // Consumes one key; a pending break key runs the break action instead, and a
  // pending termination signal ends the run. Never waits: with no key waiting
  // it gives 0, so ask KeyWaiting first.
  int NextKey();
  // Presents the screen when a frame is due (about 30 a second). Cheap to call
  // once per index entry.
  void Tick();
  // Makes up to `polls` polls (a Tick followed by a KeyWaiting) for as long as
  // none of them presents a frame, finds a key or meets a pending signal, and
  // gives how many it made. Fewer than `polls` means that the next poll
  // shows (a frame, a key or a signal): the caller brings the screen up to
  // date and polls itself. Looks
  // at the clock only where those polls would, so counting down millions of
  // polls costs a clock look every few hundred.
  std::uint64_t PollQuietly(std::uint64_t polls) {
    // Inline for the common case of polls that only count down. With nothing
    // to draw and no keyboard, only a signal makes a poll show.
    if ((quiet_ || polls < static_cast<std::uint64_t>(std::min(frame_countdown_, key_countdown_))) &&
        keys_.empty() && !BreakPending() && TerminationPending() == 0) {
      if (quiet_) return polls;
      frame_countdown_ -= static_cast<int>(polls);
      key_countdown_ -= static_cast<int>(polls);
      return polls;
    }
    return PollQuietlyWithLooks(polls);
  }
  // Acts on a pending break key or termination signal, as a key read or a
  // console write would; for stretches of work that do neither.
  void ActOnSignals();
  // Before the scan's last chance to see ESC: the keys typed so far, a lone
  // ESC held for the rest of a sequence included, are waiting keys now.
  void SettleKeys() { backend_->SettleKeys(keys_); }
  // The last frame and the terminal's modes back; called at every end. The
  // cursor stays where the screen has it after a normal end, and goes to the
  // line below the screen after any other.
  void Finish(bool normal_end = true);
  // The clock that frames and key reads are timed by; tests give one that
  // makes them fall on call counts alone.
  void SetClock(ClockReader now) { now_ = now; }

 private:
  std::uint64_t PollQuietlyWithLooks(std::uint64_t polls);
  [[noreturn]] void BreakAction();
  void ReadKeysWhenDue();

  VirtualScreen screen_;
  std::unique_ptr<ScreenBackend> backend_;
  bool quiet_;  // the backend neither draws nor reads keys
  std::deque<int> keys_;
  // Calls left before the clock is looked at again; both start at 0 so the
  // first call reads the keys and draws.
  int key_countdown_ = 0;
  int frame_countdown_ = 0;
  ClockReader now_ = [] { return Clock::now(); };
  int frame_countdown_stride_ = 0;
  int key_countdown_stride_ = 0;
  Clock::time_point last_frame_look_{};
  Clock::time_point last_key_look_{};
  Clock::time_point next_key_read_{};
  Clock::time_point next_frame_{};
  std::uint64_t presented_generation_ = 0;
  bool presented_once_ = false;
};

}  // namespace qb
