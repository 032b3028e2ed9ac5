#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "platform/signals_blocked.h"
#include "platform/tasks.h"

namespace qb {

unsigned AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  return std::max(1u, std::thread::hardware_concurrency());
}

void WithSignalsBlocked(const std::function<void()>& start) {
  start();
}

}  // namespace qb
