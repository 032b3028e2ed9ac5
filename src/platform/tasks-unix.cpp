#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

#include "platform/signals_blocked.h"
#include "platform/tasks.h"

namespace qb {

unsigned AvailableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The loader's and the walk's tasks keep their data on the heap; a megabyte
// is many times their deepest stack (the default is 8 MiB, reserved whole).
constexpr std::size_t kWorkerStack = std::size_t{1} << 20;

// What a thread's arena is grown by at once (the most glibc reserves for one).
constexpr int kArenaPad = 64 << 20;

struct WorkerThread {
  pthread_t id{};
  std::function<void()> body;
};

namespace {

void* RunWorker(void* thread) {
  static_cast<WorkerThread*>(thread)->body();
  return nullptr;
}

}  // namespace

void JoinWorkerThread::operator()(WorkerThread* thread) const {
  pthread_join(thread->id, nullptr);
  delete thread;
}

WorkerHandle StartWorkerThread(std::function<void()> body) {
#ifdef __GLIBC__
  // glibc gives each thread an arena of its own, 64 MiB of address space
  // each, as soon as it allocates. Under a limit on the address space the
  // workers share the arenas there are; without one they keep their own, as
  // waiting on each other's allocations doubles the time they take. Each
  // arena is then opened for use whole at once, not a few pages at a time:
  // every such change of the memory map holds up the page faults of all the
  // other threads (the large board loaded a third faster for it).
  rlimit address_space{};
  if (getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY)
    mallopt(M_ARENA_MAX, 1);
  else
    mallopt(M_TOP_PAD, kArenaPad);
#endif
  auto thread = std::make_unique<WorkerThread>();
  thread->body = std::move(body);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return nullptr;
  pthread_attr_setstacksize(&attributes, kWorkerStack);
  const int started = pthread_create(&thread->id, &attributes, RunWorker, thread.get());
  pthread_attr_destroy(&attributes);
  if (started != 0) return nullptr;
  return WorkerHandle(thread.release());
}

void WithSignalsBlocked(const std::function<void()>& start) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  try {
    start();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace qb
