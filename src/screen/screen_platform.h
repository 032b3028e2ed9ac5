// The screen platform: the virtual screen, the keyboard and the break key, on
// top of a backend that presents them (a terminal, or nothing when headless).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "screen/signals.h"
#include "screen/virtual_screen.h"

namespace qb {

// What presents the virtual screen and supplies keys. The terminal backend
// draws on /dev/tty; the headless one draws nothing and has no keys; tests
// supply their own.
class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Whether the screen is drawn at all (false: console lines go to stderr).
  virtual bool Interactive() const = 0;
  // Shows the screen's current content (the backend diffs against what it drew).
  virtual void Present(const VirtualScreen& screen) = 0;
  // Appends the key codes decoded since the last call (extended keys as 0 and
  // then the scan code).
  virtual void ReadKeys(std::deque<int>& keys) = 0;
  // A console line for a backend that does not draw (headless: standard error).
  virtual void ConsoleText(std::string_view text) = 0;
  virtual void Beep() = 0;
  // Gives the terminal back its modes and a visible cursor at the screen's
  // cursor, after one last Present. Safe to call more than once.
  virtual void Restore(const VirtualScreen& screen) = 0;
};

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
  // observes: the caller brings the screen up to date and polls itself. Looks
  // at the clock only where those polls would, so counting down millions of
  // polls costs a clock look every few hundred.
  std::uint64_t PollQuietly(std::uint64_t polls) {
    // Inline for the common case of polls that only count down.
    if (polls < static_cast<std::uint64_t>(std::min(frame_countdown_, key_countdown_)) && keys_.empty() &&
        !BreakPending() && TerminationPending() == 0) {
      frame_countdown_ -= static_cast<int>(polls);
      key_countdown_ -= static_cast<int>(polls);
      return polls;
    }
    return PollQuietlyWithLooks(polls);
  }
  // Ends the run on a pending break key (the break action) or termination
  // signal; returns when none is pending. For work that polls no keys, such
  // as loading the board, once it has stopped at StopRequested().
  void ActOnSignals();
  // The last frame and the terminal's modes back; called at every end.
  void Finish();
  // The clock that frames and key reads are timed by; tests give one that
  // makes them fall on call counts alone.
  void SetClock(ClockReader now) { now_ = now; }

 private:
  std::uint64_t PollQuietlyWithLooks(std::uint64_t polls);
  [[noreturn]] void BreakAction();
  void ReadKeysWhenDue();

  VirtualScreen screen_;
  std::unique_ptr<ScreenBackend> backend_;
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

// The terminal backend on /dev/tty, or the headless one when there is no
// controlling terminal or TERM is "dumb".
std::unique_ptr<ScreenBackend> OpenConsoleBackend();
std::unique_ptr<ScreenBackend> MakeHeadlessBackend();

}  // namespace qb
