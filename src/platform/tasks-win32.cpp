/*
 * Supplies the Windows half of a team's threads: how many the process can use, how one is started
 * and how it ends. A WorkerHandle owns its WorkerThread on the heap, so dropping the handle blocks
 * until the thread's body has returned.
 */
#include <windows.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <system_error>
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

struct WorkerThread {
  std::thread thread;
};

void JoinWorkerThread::operator()(WorkerThread* thread) const {
  // Destroying a std::thread that is still joinable ends the program, so the join must come before
  // the delete.
  thread->thread.join();
  delete thread;
}

// Windows threads have a stack of 1 MiB and share the heap already.
WorkerHandle StartWorkerThread(std::function<void()> body) {
  try {
    auto thread = std::make_unique<WorkerThread>();
    thread->thread = std::thread(std::move(body));
    return WorkerHandle(thread.release());
  } catch (const std::system_error&) {
    return nullptr;
  }
}

void WithSignalsBlocked(const std::function<void()>& start) {
  start();
}

}  // namespace qb
