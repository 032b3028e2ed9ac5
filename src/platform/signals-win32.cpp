#include "platform/signals.h"

#include <windows.h>

#include "platform/signal_flags.h"

namespace qb {
namespace {

// The end of a closed console is numbered as SIGHUP is on Linux, so that the
// run ends with the same status, 128 + 1.
constexpr int kHangUp = 1;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // A second break before the run could act on the first ends it at once.
      if (!NoteBreak()) ExitProcess(255);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      NoteTermination(kHangUp);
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
