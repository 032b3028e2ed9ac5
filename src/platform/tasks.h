// Work shared out over a few threads: the board's load, the walk's counting
// and the text of a long list. They are the only threads the program has
// besides its main one, and none outlives its team.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qb {

// The processors this process may run on (its affinity mask), at least 1.
unsigned AvailableProcessors();

using Task = std::function<void(std::size_t task, unsigned worker)>;

// A started thread of a team (tasks-unix.cpp, tasks-win32.cpp), joined when
// its handle goes.
struct WorkerThread;
struct JoinWorkerThread {
  void operator()(WorkerThread* thread) const;
};
using WorkerHandle = std::unique_ptr<WorkerThread, JoinWorkerThread>;
// Starts a thread that runs `body`, with a stack of the size the workers need
// rather than the system's default, and allocating from the arenas there are
// instead of one of its own, so that a limit on the address space leaves
// room for more of them. A null handle when no thread, or no memory for one,
// can be had.
WorkerHandle StartWorkerThread(std::function<void()> body);

// The calling thread and threads - 1 started with the team, which wait
// between the batches of tasks that Run hands them. Starting threads costs
// more than a short batch, so one team serves a whole load.
class TaskTeam {
 public:
  // The started threads block every signal, so the handlers keep running on
  // the calling thread. A thread that cannot be started leaves its share to
  // the others.
  explicit TaskTeam(unsigned threads);
  ~TaskTeam();  // ends and joins the started threads
  TaskTeam(const TaskTeam&) = delete;
  TaskTeam& operator=(const TaskTeam&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(started_.size()) + 1; }

  // Runs task(0, worker), ..., task(count - 1, worker), each once, the
  // threads taking them in order as they come free; `worker` (0 for the
  // calling thread, 1 and up for the others) lets a task use room kept for
  // its thread. Returns once every task has run. The first exception a task
  // throws stops the handing out of tasks and is rethrown here after that.
  void Run(std::size_t count, const Task& task);
  // Run in two halves, so that the calling thread can do work of its own
  // while the started threads take the tasks: Start hands them out and
  // returns at once; Join takes those still left on the calling thread too
  // and returns as Run does. Abandon instead hands out no more of them and
  // returns once those begun have run, rethrowing as Run does. Every Start is
  // followed by a Join or an Abandon before the next Run or Start.
  void Start(std::size_t count, const Task& task);
  void Join();
  void Abandon();

 private:
  void Wait();
  void Serve(unsigned worker);
  void Work(unsigned worker);

  std::vector<WorkerHandle> started_;
  // The next task to take, and whether one has failed: taken without the
  // lock, as the threads come for tasks thousands of times a batch.
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;  // guards all below
  std::condition_variable batch_ready_;
  std::condition_variable batch_done_;
  // Set when a batch is handed out, before a thread takes its first task.
  const Task* task_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t batch_ = 0;  // counts the batches handed out
  unsigned busy_ = 0;        // started threads still working on the batch
  bool ending_ = false;
  std::exception_ptr failure_;
};

// A batch started on a team's other threads while the calling thread goes on
// with work of its own. When that work ends early (an exception), the tasks
// not yet begun are dropped and those begun are waited for, so that nothing
// they work on goes away under them.
class TasksAhead {
 public:
  explicit TasksAhead(TaskTeam& team) : team_(team) {}
  ~TasksAhead();
  TasksAhead(const TasksAhead&) = delete;
  TasksAhead& operator=(const TasksAhead&) = delete;

  void Start(std::size_t count, const Task& task) {
    team_.Start(count, task);
    started_ = true;
  }
  // Takes what is left of the batch on this thread too (TaskTeam::Join).
  void Join() {
    started_ = false;
    team_.Join();
  }

 private:
  TaskTeam& team_;
  bool started_ = false;
};

}  // namespace qb
