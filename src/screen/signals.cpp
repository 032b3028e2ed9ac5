#include "screen/signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace qb {
namespace {

// Atomics rather than volatile flags: the loader's threads read them too.
std::atomic<int> break_flag{0};
std::atomic<int> termination_signal{0};

std::atomic<int> saved_terminal_fd{-1};
std::atomic<const struct termios*> saved_terminal_modes{nullptr};
static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<const struct termios*>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

void OnBreak(int) {
  break_flag = 1;
}

void OnTermination(int signal) {
  if (termination_signal == 0) {
    termination_signal = signal;
    return;
  }
  // Asked twice: the run has not reached a point where it acts on the flag, so
  // end here with only async-signal-safe calls: modes, colours and cursor back.
  const int fd = saved_terminal_fd.load();
  const struct termios* modes = saved_terminal_modes.load();
  if (fd >= 0 && modes != nullptr) {
    tcsetattr(fd, TCSANOW, modes);
    static constexpr char kReset[] = "\x1b[0m\x1b[?25h\r\n";
    [[maybe_unused]] ssize_t written = write(fd, kReset, sizeof kReset - 1);
  }
  _exit(128 + signal);
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the run goes on to act
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Install(SIGINT, OnBreak);
  Install(SIGTERM, OnTermination);
  Install(SIGHUP, OnTermination);
}

bool BreakPending() {
  return break_flag != 0;
}
bool StopRequested() {
  return BreakPending() || TerminationPending() != 0;
}
void ClearBreak() {
  break_flag = 0;
}
int TerminationPending() {
  return termination_signal;
}
void ClearTermination() {
  termination_signal = 0;
}

void SetTerminalForSignals(int fd, const struct termios* modes) {
  saved_terminal_modes.store(nullptr);
  saved_terminal_fd.store(fd);
  saved_terminal_modes.store(modes);
}

}  // namespace qb
