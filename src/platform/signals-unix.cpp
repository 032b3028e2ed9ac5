#include "platform/signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/signal_flags.h"

namespace qb {
namespace {

volatile std::sig_atomic_t continued_flag = 0;

std::atomic<int> saved_terminal_fd{-1};
std::atomic<const struct termios*> saved_terminal_modes{nullptr};
static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<const struct termios*>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

// Only async-signal-safe calls. A process outside the terminal's foreground
// group leaves it alone: the terminal is the shell's then, and changing its
// modes would stop the process with SIGTTOU.
void GiveBackTerminal() {
  const int fd = saved_terminal_fd.load();
  const struct termios* modes = saved_terminal_modes.load();
  if (fd < 0 || modes == nullptr || tcgetpgrp(fd) != getpgrp()) return;
  while (tcsetattr(fd, TCSANOW, modes) != 0 && errno == EINTR) {
  }
  [[maybe_unused]] ssize_t written = write(fd, kGiveBackSequence, sizeof kGiveBackSequence - 1);
}

void OnBreak(int) {
  if (NoteBreak()) return;
  // A second break before the run could act on the first ends it at once.
  GiveBackTerminal();
  _exit(255);
}

void OnTermination(int signal) {
  if (NoteTermination(signal)) return;
  // Asked twice: the run has not reached a point where it acts on the flag,
  // so it ends here.
  GiveBackTerminal();
  _exit(128 + signal);
}

void InstallStop();

void OnStop(int) {
  const int saved_errno = errno;
  GiveBackTerminal();
  // Stop by the default action; SIGTSTP is blocked while its handler runs.
  struct sigaction stop_by_default {};
  stop_by_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_by_default.sa_mask);
  sigaction(SIGTSTP, &stop_by_default, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued, or not stopped at all (an orphaned process group discards the
  // signal): either way the terminal is to be taken again.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStop();
  continued_flag = 1;
  errno = saved_errno;
}

void OnContinue(int) {
  continued_flag = 1;
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and the run goes on to act
  sigaction(signal, &action, nullptr);
}

// The stop handler runs with the others blocked, so that none of them gives
// the terminal back a second time while it is being given back.
void InstallStop() {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigfillset(&action.sa_mask);
  sigdelset(&action.sa_mask, SIGCONT);
  action.sa_flags = 0;
  sigaction(SIGTSTP, &action, nullptr);
}

// The other signals whose default action ends the process, sent from outside:
// each ends the run as SIGTERM does. One that was ignored when the program
// started stays ignored. The signals of a fault in the program itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) keep their
// default action, as a handler could not go on from them.
constexpr int kOtherEnds[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                              SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

void InstallOtherEnd(int signal) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  Install(signal, OnTermination);
}

}  // namespace

void InstallSignalHandlers() {
  // A write past the file-size limit, or into a pipe nobody reads, then fails
  // with EFBIG or EPIPE: a report code or a dropped line, not death by signal
  // with VESTORN.$$$ left torn.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  Install(SIGINT, OnBreak);
  Install(SIGTERM, OnTermination);
  Install(SIGHUP, OnTermination);
  Install(SIGQUIT, OnTermination);
  InstallStop();
  Install(SIGCONT, OnContinue);
  for (int signal : kOtherEnds) InstallOtherEnd(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) InstallOtherEnd(signal);
}

bool TakeContinued() {
  if (continued_flag == 0) return false;
  continued_flag = 0;
  return true;
}
bool ContinuedPending() {
  return continued_flag != 0;
}

SignalEndsHeld::SignalEndsHeld() {
  sigset_t ends;
  sigemptyset(&ends);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ends, signal);
  for (int signal : kOtherEnds) sigaddset(&ends, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&ends, signal);
  sigprocmask(SIG_BLOCK, &ends, &previous_);
}

SignalEndsHeld::~SignalEndsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void SetTerminalForSignals(int fd, const struct termios* modes) {
  saved_terminal_modes.store(nullptr);
  saved_terminal_fd.store(fd);
  saved_terminal_modes.store(modes);
}

}  // namespace qb
