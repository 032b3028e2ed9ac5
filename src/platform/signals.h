// The only process-wide state of the program: flags set by signal handlers.
// SIGINT is the break key; SIGTERM, SIGHUP, SIGQUIT and every other signal
// sent from outside whose default action would end the process (SIGUSR1,
// SIGALRM, the real-time signals ...) end the run early. The handlers only
// note the signal; the screen platform acts on it at the next key read or
// console write, the loading of the board between reads, and the last
// write-out before its renames. SIGTSTP gives the terminal back and stops,
// and SIGCONT asks for it again.
// On Windows the console's control events take the signals' places: Ctrl-C
// and Ctrl-Break are the break key, and closing the console, logging off and
// shutting down end the run as SIGHUP does; nothing stops or continues.
#pragma once

#include <csignal>

struct termios;

namespace qb {

void InstallSignalHandlers();
bool BreakPending();
void ClearBreak();
// The pending termination signal (SIGTERM, SIGHUP, SIGUSR1 ...), or 0.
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
// How many breaks and termination signals have come so far, to tell one that
// comes during a piece of work from one that was there before.
unsigned SignalsNoted();

// The terminal that a handler gives back (saved modes, colours, visible
// cursor on the line below the screen) before the process stops or ends in
// the handler: at a second termination signal or break (the run did not act
// on the first one) and at SIGTSTP.
// `modes` must live until the terminal is given up again with a null pointer.
void SetTerminalForSignals(int fd, const struct termios* modes);

// While one lives, the signals that end the run (the break key and the
// termination signals included) wait: around the write-outs while the run
// goes on, so that a second signal, which ends the process in its handler,
// leaves no VESTORN.$$$ half written, and around the last write-out's renames
// alone, so that a signal noted before them still changes the end its forms
// tell.
class SignalEndsHeld {
 public:
  SignalEndsHeld();
  ~SignalEndsHeld();
  SignalEndsHeld(const SignalEndsHeld&) = delete;
  SignalEndsHeld& operator=(const SignalEndsHeld&) = delete;

 private:
#ifndef _WIN32
  sigset_t previous_;
#endif
};

// What a handler writes to the terminal it gives back: the end of a frame cut
// short, the colours reset, the cursor shown at the start of the line below
// row 25 (the terminal scrolls when it has just 25 rows).
inline constexpr char kGiveBackSequence[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

}  // namespace qb
