// The signal handlers in a child process of their own.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// The status a child ends with after `body`, or -1 when it ends otherwise.
template <typename Body>
int ChildStatus(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    qb::InstallSignalHandlers();
    body();
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A break is noted and waits for the run; a second one before the run has
// acted on the first ends the process at once with the break's status. So
// does a second termination signal, with its own.
TEST(Signals, ASecondRequestBeforeTheRunActsEndsAtOnce) {
  EXPECT_EQ(ChildStatus([] {
              raise(SIGINT);
              if (!qb::BreakPending()) _exit(1);
              _exit(2);
            }),
            2);
  EXPECT_EQ(ChildStatus([] {
              raise(SIGINT);
              raise(SIGINT);
              _exit(3);
            }),
            255);
  EXPECT_EQ(ChildStatus([] {
              raise(SIGINT);
              qb::ClearBreak();
              raise(SIGINT);
              _exit(4);
            }),
            4);
  EXPECT_EQ(ChildStatus([] {
              raise(SIGTERM);
              raise(SIGTERM);
              _exit(5);
            }),
            128 + SIGTERM);
}

}  // namespace
