// The task team where threads cannot all be had.
#include "platform/tasks.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sanitizers.h"

namespace {

// The address space the process holds now, in bytes.
long AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
  return -1;
}

// What a team of `threads` does, under an address-space limit of `room`
// bytes beyond what the process holds (0: none), in a child: exit 0 when all
// of 10,000 tasks ran once each, 2 when the team got all its threads.
int TeamUnderLimit(unsigned threads, long room) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::atomic<int>> runs(10'000);
    if (room > 0) {
      const rlimit limit{static_cast<rlim_t>(AddressSpace() + room), static_cast<rlim_t>(AddressSpace() + room)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    }
    qb::TaskTeam team(threads);
    team.Run(runs.size(), [&](std::size_t task, unsigned) { ++runs[task]; });
    for (const auto& run : runs)
      if (run != 1) _exit(1);
    _exit(team.Threads() == threads ? 2 : 0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A thread that cannot be started leaves its tasks to the others, down to the
// calling thread alone; without a limit every thread starts.
TEST(TaskTeam, ThreadsThatCannotStartLeaveTheirWorkToTheOthers) {
#ifdef QB_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  EXPECT_EQ(TeamUnderLimit(16, 0), 2);
  // Room for a few stacks of a megabyte, not for fifteen.
  EXPECT_EQ(TeamUnderLimit(16, 4L << 20), 0);
  EXPECT_EQ(TeamUnderLimit(16, 64L << 10), 0);
}

}  // namespace
