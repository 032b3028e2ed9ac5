// The only process-wide state of the program: flags set by signal handlers.
// SIGINT is the break key; SIGTERM and SIGHUP end the run early. The handlers
// only note the signal; the screen platform acts on it at the next key read or
// console write.
#pragma once

namespace qb {

void InstallSignalHandlers();
bool BreakPending();
void ClearBreak();
// The pending SIGTERM or SIGHUP, or 0.
int TerminationPending();
void ClearTermination();

}  // namespace qb
