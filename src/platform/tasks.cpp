/*
 * A batch is published under the mutex by raising batch_, and each started thread that sees a new
 * number draws task indices from a shared atomic counter until they run out or a task fails. The
 * last of them to finish brings busy_ to zero and wakes the caller, which rethrows the first
 * failure. The calling thread works as worker 0 in Join, but takes no tasks in Abandon.
 */
#include "platform/tasks.h"

#include <utility>

#include "platform/signals_blocked.h"

namespace qb {

TaskTeam::TaskTeam(unsigned threads) {
  if (threads <= 1) return;
  WithSignalsBlocked([&] {
    try {
      // Room for the handles is taken before any thread starts, so push_back never has to grow the
      // vector.
      started_.reserve(threads - 1);
      for (unsigned worker = 1; worker < threads; ++worker) {
        WorkerHandle thread = StartWorkerThread([this, worker] { Serve(worker); });
        // Out of threads, or of memory for one: those running share the tasks.
        if (!thread) break;
        started_.push_back(std::move(thread));
      }
    } catch (const std::exception&) {
    }
  });
}

TaskTeam::~TaskTeam() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  batch_ready_.notify_all();
  started_.clear();  // joins them
}

void TaskTeam::Run(std::size_t count, const Task& task) {
  Start(count, task);
  Join();
}

void TaskTeam::Start(std::size_t count, const Task& task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    failed_.store(false, std::memory_order_relaxed);
    failure_ = nullptr;
    // Only the started threads are counted, and each must check in once per batch, even one that
    // wakes to find no task left.
    busy_ = static_cast<unsigned>(started_.size());
    ++batch_;
  }
  batch_ready_.notify_all();
}

void TaskTeam::Join() {
  Work(0);
  Wait();
}

void TaskTeam::Abandon() {
  // Later draws then get an index of at least count_ and stop, while tasks already drawn run to
  // their end.
  next_.store(count_, std::memory_order_relaxed);
  Wait();
}

void TaskTeam::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  batch_done_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void TaskTeam::Serve(unsigned worker) {
  std::uint64_t served = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      batch_ready_.wait(lock, [&] { return ending_ || batch_ != served; });
      if (ending_) return;
      served = batch_;
    }
    Work(worker);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) batch_done_.notify_one();
  }
}

// Takes the batch's tasks one at a time until none is left or one has failed.
void TaskTeam::Work(unsigned worker) {
  for (;;) {
    if (failed_.load(std::memory_order_relaxed)) return;
    // With a count_ of 3, the draws 0, 1 and 2 run and higher ones end the loop. Relaxed order is
    // enough, since the mutex already made the batch's fields visible.
    const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
    if (k >= count_) return;
    try {
      (*task_)(k, worker);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      failed_.store(true, std::memory_order_relaxed);
    }
  }
}

TasksAhead::~TasksAhead() {
  if (!started_) return;
  try {
    team_.Abandon();
  } catch (...) {
    // The work is ending already; how the batch failed no longer matters.
  }
}

}  // namespace qb
