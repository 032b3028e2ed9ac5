// The break and termination flags as the platform's handlers set them
// (signals.cpp keeps them; signals-unix.cpp and signals-win32.cpp set them).
#pragma once

namespace qb {

// Both are safe in a signal handler and on any thread: they only touch
// lock-free atomics.
// Notes the break key; false when a break was pending already.
bool NoteBreak();
// Notes `signal` as the pending termination unless one is pending already;
// false when one was.
bool NoteTermination(int signal);

}  // namespace qb
