// STUB: replaced by the signal handling.
#include "screen/signals.h"

namespace qb {
void InstallSignalHandlers() {}
bool BreakPending() { return false; }
void ClearBreak() {}
int TerminationPending() { return 0; }
void ClearTermination() {}
}  // namespace qb
