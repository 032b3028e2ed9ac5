// Threads started without the signal handlers' work (tasks.cpp).
#pragma once

#include <functional>

namespace qb {

// Runs `start`, which starts threads, with every signal blocked: new threads
// take the signal mask of the thread that starts them, so the handlers keep
// running on the calling thread. On Windows, which has no signal masks (the
// console's events come on a thread of their own), it only runs `start`.
void WithSignalsBlocked(const std::function<void()>& start);

}  // namespace qb
