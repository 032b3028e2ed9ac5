// The only process-wide state of the program: flags set by signal handlers.
// SIGINT is the break key; SIGTERM, SIGHUP and SIGQUIT end the run early. The
// handlers only note the signal; the screen platform acts on it at the next
// key read or console write, and the loading of the board between reads.
// Every other signal that would end the process gives the terminal back
// first; SIGTSTP gives it back and stops, and SIGCONT asks for it again.
#pragma once

#include <csignal>

struct termios;

namespace qb {

void InstallSignalHandlers();
bool BreakPending();
void ClearBreak();
// The pending SIGTERM, SIGHUP or SIGQUIT, or 0.
int TerminationPending();
void ClearTermination();
// Whether SIGCONT has come since the last call: the process was stopped, and
// the terminal's modes may have been changed meanwhile.
bool TakeContinued();
// Whether SIGCONT has come and not been taken yet.
bool ContinuedPending();
// A signal is pending that ends the run. Safe to ask on any thread: work that
// runs off the main thread stops at it and leaves the main thread to act.
bool StopRequested();

// The terminal that a handler gives back (saved modes, colours, visible
// cursor on the line below the screen) before the process stops or ends in
// the handler: at a second SIGTERM, SIGHUP or SIGQUIT (the run did not act on
// the first one), at SIGTSTP, and at signals such as SIGUSR1 or SIGALRM.
// `modes` must live until the terminal is given up again with a null pointer.
void SetTerminalForSignals(int fd, const struct termios* modes);

// While one lives, the signals that end the run (the break key and the
// termination signals included) wait: an end in a handler must not leave a
// VESTORN.$$$ half written, and one noted by a flag waits for no more than the
// write-out anyway.
class SignalEndsHeld {
 public:
  SignalEndsHeld();
  ~SignalEndsHeld();
  SignalEndsHeld(const SignalEndsHeld&) = delete;
  SignalEndsHeld& operator=(const SignalEndsHeld&) = delete;

 private:
  sigset_t previous_;
};

// What a handler writes to the terminal it gives back: the end of a frame cut
// short, the colours reset, the cursor shown at the start of the line below
// row 25 (the terminal scrolls when it has just 25 rows).
inline constexpr char kGiveBackSequence[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

}  // namespace qb
