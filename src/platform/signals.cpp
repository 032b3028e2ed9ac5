#include "platform/signals.h"

#include <atomic>

#include "platform/signal_flags.h"

namespace qb {
namespace {

// Atomics rather than volatile flags: the loader's threads read them too, and
// on Windows the console's handler runs on a thread of its own.
std::atomic<int> break_flag{0};
std::atomic<int> termination_signal{0};
std::atomic<unsigned> signals_noted{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

}  // namespace

bool NoteBreak() {
  ++signals_noted;
  return break_flag.exchange(1) == 0;
}
bool NoteTermination(int signal) {
  ++signals_noted;
  int none = 0;
  return termination_signal.compare_exchange_strong(none, signal);
}

unsigned SignalsNoted() {
  return signals_noted;
}
bool BreakPending() {
  return break_flag != 0;
}
bool StopRequested() {
  return BreakPending() || TerminationPending() != 0;
}
void ClearBreak() {
  break_flag = 0;
}
int TerminationPending() {
  return termination_signal;
}
void ClearTermination() {
  termination_signal = 0;
}

}  // namespace qb
