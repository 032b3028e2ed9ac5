#include "platform/signals.h"

#include <windows.h>

#include <atomic>

namespace qb {
namespace {

// The console calls the handler on a thread of its own; the loader's threads
// read the flags too.
std::atomic<int> break_flag{0};
std::atomic<int> termination_signal{0};

// The end of a closed console is numbered as SIGHUP is on Linux, so that the
// run ends with the same status, 128 + 1.
constexpr int kHangUp = 1;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      break_flag = 1;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (termination_signal == 0) termination_signal = kHangUp;
      // The system ends the process as soon as this returns (or after a few
      // seconds at the latest): the run needs that time to act on the flag
      // and write the list out, and ends the process itself when it has.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallSignalHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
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
bool TakeContinued() {
  return false;
}
bool ContinuedPending() {
  return false;
}

// Nothing ends the run in a handler on Windows: the events are flags, and a
// closed console waits for the run in the handler.
SignalEndsHeld::SignalEndsHeld() = default;
SignalEndsHeld::~SignalEndsHeld() = default;

void SetTerminalForSignals(int, const struct termios*) {}

}  // namespace qb
