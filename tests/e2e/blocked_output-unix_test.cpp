// A list on standard output or a FIFO whose reader does not read: the write
// blocks, and the first SIGTERM or Ctrl-C still ends the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "long_board.h"
#include "started_process.h"

namespace qb::testing {
namespace {

// Waits for the child for up to a minute; -1 (and the child killed) when it
// does not end.
int StatusOf(pid_t pid) {
  int status = 0;
  for (int k = 0; k < 6000; ++k) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(BlockedOutput, FirstSignalEndsAWriteNobodyReads) {
  board::TempDir dir;
  // A JSON of some megabytes: more than a pipe holds.
  board::WriteBoard(LongBoard(100, 400, 20), dir / "ra");
  const struct {
    const char* title;
    bool fifo;
    int signal;
    int status;
  } cases[] = {
      {"standard output, SIGTERM", false, SIGTERM, 128 + SIGTERM},
      {"standard output, Ctrl-C", false, SIGINT, 255},
      {"FIFO, SIGTERM", true, SIGTERM, 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string fifo = dir / "out.json";
    unlink(fifo.c_str());
    int reader = ends[0];
    std::vector<std::string> arguments = {"--json=-"};
    if (c.fifo) {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      arguments = {"--json=" + fifo};
    }
    const pid_t pid = StartQuellbrand(dir.Path(), arguments, -1, ends[1]);
    close(ends[1]);
    bool full = false;
    for (int k = 0; k < 6000 && !full; ++k) {
      full = PipeIsFull(reader);
      if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(full) << "the document never filled the pipe";
    kill(pid, c.signal);
    EXPECT_EQ(StatusOf(pid), c.status);
    close(ends[0]);
    if (c.fifo) close(reader);
  }
}

}  // namespace
}  // namespace qb::testing
