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
#include "process.h"

namespace qb::testing {
namespace {

// Starts the program headless in `dir` with `arguments` and standard input
// on `in`; standard output and error go to /dev/null.
pid_t Start(const std::string& dir, const std::vector<std::string>& arguments, int in) {
  std::vector<std::string> environment = WithTestThreads({"RA=" + dir + "/ra"});
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(in, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (chdir(dir.c_str()) != 0) _exit(126);
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv = {const_cast<char*>(QUELLBRAND_BINARY)};
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  execve(QUELLBRAND_BINARY, argv.data(), envp.data());
  _exit(127);
}

int StatusOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
  const pid_t pid = Start(dir.Path(), {"--exclude-from=/dev/stdin"}, ends[0]);
  close(ends[0]);
  // More than the pipe holds, its last line the one that counts.
  WriteAll(ends[1], ManyPatterns());
  close(ends[1]);
  EXPECT_EQ(StatusOf(pid), 0);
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
    const pid_t pid = Start(dir.Path(), {"--summary", std::string(option) + "=" + fifo}, null_fd);
    close(null_fd);
    WriteAll(writer, std::string(256 * 1024, '\n'));
    kill(pid, SIGTERM);
    EXPECT_EQ(StatusOf(pid), 128 + SIGTERM);
    close(writer);
  }
}

}  // namespace
}  // namespace qb::testing
