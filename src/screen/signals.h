// The only process-wide state of the program: flags set by signal handlers.
// SIGINT is the break key; SIGTERM and SIGHUP end the run early. The handlers
// only note the signal; the screen platform acts on it at the next key read or
// console write.
#pragma once

struct termios;

namespace qb {

void InstallSignalHandlers();
bool BreakPending();
void ClearBreak();
// The pending SIGTERM or SIGHUP, or 0.
int TerminationPending();
void ClearTermination();
// A signal is pending that ends the run. Safe to ask on any thread: work that
// runs off the main thread stops at it and leaves the main thread to act.
bool StopRequested();

// The terminal whose modes a second SIGTERM or SIGHUP puts back before it ends
// the process at once (the run did not act on the first one: it is stuck
// somewhere that reads no key and writes no console line). `modes` must live
// until the terminal is given up again with a null pointer.
void SetTerminalForSignals(int fd, const struct termios* modes);

}  // namespace qb
