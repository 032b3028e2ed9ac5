// Option files as a shell hands them over: a pipe on standard input is read
// to its end, and a signal ends a run whose option file's writer does not
// write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "started_process.h"

namespace qb::testing {
namespace {

// Writes all of `bytes`; returns once the reader has taken all but what the
// pipe holds.
void WriteAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    ASSERT_GT(put, 0);
    at += static_cast<std::size_t>(put);
  }
}

std::string ManyPatterns() {
  std::string patterns;
  for (int k = 0; k < 50000; ++k) patterns += "N" + std::to_string(k) + ".ZIP\n";
  return patterns + "FOO.ZIP\n";
}

TEST(OptionFiles, APipeOnStandardInputIsReadToItsEnd) {
  board::TempDir dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("One", {"FOO.ZIP", "BAR.ZIP"}), board::Area("Two", {"FOO.ZIP", "BAR.ZIP"})};
  board::WriteBoard(plan, dir / "ra");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const pid_t pid = StartQuellbrand(dir.Path(), {"--exclude-from=/dev/stdin"}, ends[0]);
  close(ends[0]);
  // More than the pipe holds, its last line the one that counts.
  WriteAll(ends[1], ManyPatterns());
  close(ends[1]);
  EXPECT_EQ(WaitForExit(pid), 0);
  const std::string list = board::ReadFile(dir / "VESTORN.LST");
  EXPECT_NE(list.find("BAR.ZIP"), std::string::npos) << list;
  EXPECT_EQ(list.find("FOO.ZIP"), std::string::npos) << list;
}

// The FIFO's writer is the test, which writes more than a FIFO holds and then
// nothing: once its write has returned, the program is reading and waits.
TEST(OptionFiles, ASignalEndsAReadThatWaits) {
  board::TempDir dir;
  const std::string fifo = dir / "patterns";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* option : {"--exclude-from", "--dosbox-conf", "--since"}) {
    SCOPED_TRACE(option);
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = StartQuellbrand(dir.Path(), {"--summary", std::string(option) + "=" + fifo}, null_fd);
    close(null_fd);
    WriteAll(writer, std::string(256 * 1024, '\n'));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 128 + SIGTERM);
    close(writer);
  }
}

}  // namespace
}  // namespace qb::testing
