/*
 * Runs a program in a child process with a session of its own, either to its end with both output
 * streams collected, or in the background on descriptors the caller supplies. In the first case
 * the child sets itself up between fork and exec while the parent empties the pipes and then reaps
 * it. In the second the caller gets the pid at once and must collect the exit status later.
 * Argument and environment arrays are built before the fork, so the child need not allocate
 * memory.
 */
#include "process.h"
#include "started_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qb::testing {

namespace {

// The pointers lead into `texts`, which must outlive them and stay unchanged until exec; the null
// at the end is what execve stops at.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only async-signal-safe calls between fork and exec.
void WriteFailure(const char* what) {
  (void)!write(STDERR_FILENO, "process runner: ", 16);
  (void)!write(STDERR_FILENO, what, strlen(what));
  (void)!write(STDERR_FILENO, " failed\n", 8);
}

// Sets both of the limit's values; -1 leaves it as it is.
bool SetLimit(int resource, long value) {
  if (value < 0) return true;
  // With the hard limit equal to the soft one, an unprivileged program cannot raise it again.
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  return setrlimit(resource, &limit) == 0;
}

// Points `target` at what `stream` asks for; `captured` is the test's pipe.
bool SetUpStream(Stream stream, int captured, int target) {
  switch (stream) {
    case Stream::Captured:
      return dup2(captured, target) >= 0;
    case Stream::Closed:
      // EBADF means the stream was closed already, which is the state asked for.
      return close(target) == 0 || errno == EBADF;
    case Stream::BrokenPipe: {
      int ends[2];
      if (pipe(ends) != 0) return false;
      // With no reader left, each write by the program raises SIGPIPE, or fails with EPIPE if it
      // ignores that signal.
      close(ends[0]);
      if (dup2(ends[1], target) < 0) return false;
      close(ends[1]);
      return true;
    }
  }
  return false;
}

[[noreturn]] void RunChild(const char* binary, char* const* argv, char* const* envp, const char* directory,
                           int out_fd, int err_fd, const ChildSetup& setup) {
  // Standard input first, so that a closed stream is not taken by /dev/null;
  // standard error last, so a failure before it can still be told.
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0) {
    WriteFailure("/dev/null");
    _exit(126);
  }
  if (!SetUpStream(setup.standard_output, out_fd, STDOUT_FILENO)) _exit(126);
  if (!SetUpStream(setup.standard_error, err_fd, STDERR_FILENO)) _exit(126);
  // A new session has no controlling terminal, so the program runs headless.
  if (setsid() < 0) {
    WriteFailure("setsid");
    _exit(126);
  }
  if (chdir(directory) != 0) {
    WriteFailure("chdir");
    _exit(126);
  }
  // Limits come after the streams are in place, as a low limit on open files would make opening
  // and duplicating descriptors fail.
  if (!SetLimit(RLIMIT_FSIZE, setup.file_size_limit) || !SetLimit(RLIMIT_NOFILE, setup.open_files_limit)) {
    WriteFailure("setrlimit");
    _exit(126);
  }
  // The test process may ignore or block signals; the program starts clean.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Ignored signals stay ignored across exec; these two are the ones a broken pipe and the file
  // size limit raise.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  execve(binary, argv, envp);
  WriteFailure("execve");
  _exit(127);
}

// Reads both pipes until the child has closed them, so neither fills up while
// we wait on the other.
void Drain(int out_fd, int err_fd, ProcessResult& result) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.standard_output, &result.standard_error};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed write end may report POLLHUP without POLLIN; the read then returns 0 and ends
      // that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe is still served.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
}

}  // namespace

ProcessResult RunProgramBinary(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& directory, const std::vector<std::string>& environment,
                               const ChildSetup& setup) {
  ProcessResult result;
  std::vector<std::string> argv_texts{binary};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = WithTestThreads(environment);
  std::vector<char*> argv = NullTerminated(argv_texts);
  std::vector<char*> envp = NullTerminated(env_texts);

  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }

  pid_t pid = fork();
  if (pid == 0)
    RunChild(binary.c_str(), argv.data(), envp.data(), directory.c_str(), out_pipe[1], err_pipe[1], setup);
  // The parent's write ends must go, or Drain would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }

  // Draining comes before waiting: a child blocked on a full pipe would never exit.
  Drain(out_pipe[0], err_pipe[0], result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  // Follows the shell's convention: death by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
  return result;
}

// A negative `in` or `out` stands for /dev/null, and standard error always goes there. Returns
// fork's result, so -1 when no child was made; the caller's descriptors stay open in the parent.
pid_t StartProgramBinary(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::string& directory, const std::vector<std::string>& environment, int in,
                         int out) {
  std::vector<std::string> argv_texts{binary};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = WithTestThreads(environment);
  std::vector<char*> argv = NullTerminated(argv_texts);
  std::vector<char*> envp = NullTerminated(env_texts);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  const int null_fd = open("/dev/null", O_RDWR);
  // dup2 leaves each copy open across exec.
  dup2(in >= 0 ? in : null_fd, STDIN_FILENO);
  dup2(out >= 0 ? out : null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Handlers reset themselves at exec but ignored signals do not, hence the loop; SIGKILL and
  // SIGSTOP cannot be changed.
  for (int signal = 1; signal < NSIG; ++signal)
    if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
  if (chdir(directory.c_str()) != 0) _exit(126);
  execve(binary.c_str(), argv.data(), envp.data());
  _exit(127);
}

// Blocks until the child ends and reaps it, so it works once per pid; -1 means the wait failed. An
// exit with 3 gives 3, death by SIGTERM (15) gives 143.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Compares the unread bytes with the pipe's capacity without consuming any: at a capacity of
// 65536, 65535 waiting bytes still give false.
bool PipeIsFull(int read_end) {
  int pending = 0;
  return ioctl(read_end, FIONREAD, &pending) == 0 && pending >= fcntl(read_end, F_GETPIPE_SZ);
}

}  // namespace qb::testing
