// bench_measure: runs one command and prints its wall time and peak resident
// memory, measured around fork and wait4 so that no shell or time(1) start-up
// is counted. With --headless the command runs in a new session with standard
// input from /dev/null, as under cron, and the run fails loudly if the child
// can still open /dev/tty.
//
//   bench_measure [--headless] [--stdout FILE] [--stderr FILE] -- COMMAND ARG...
//
// Prints one line: "<wall microseconds> <peak RSS KiB> <exit status>".
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Exit statuses of the child that mean the measurement itself went wrong.
constexpr int kSetupFailed = 120;
constexpr int kNotHeadless = 121;

[[noreturn]] void Usage() {
  std::fputs("usage: bench_measure [--headless] [--stdout FILE] [--stderr FILE] -- COMMAND ARG...\n", stderr);
  std::exit(2);
}

void Redirect(const char* path, int target, int flags) {
  const int fd = open(path, flags | O_CLOEXEC, 0644);
  if (fd < 0 || dup2(fd, target) < 0) {
    std::fprintf(stderr, "bench_measure: %s: %s\n", path, std::strerror(errno));
    _exit(kSetupFailed);
  }
  close(fd);
}

double Seconds(const timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  const char* out_path = nullptr;
  const char* err_path = nullptr;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "--") {
      ++first;
      break;
    }
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--stdout" && first + 1 < argc) {
      out_path = argv[++first];
    } else if (arg == "--stderr" && first + 1 < argc) {
      err_path = argv[++first];
    } else {
      Usage();
    }
  }
  if (first >= argc) Usage();

  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("bench_measure: fork");
    return kSetupFailed;
  }
  if (child == 0) {
    if (headless) {
      // A fresh session has no controlling terminal; prove it before exec.
      if (setsid() < 0) _exit(kSetupFailed);
      Redirect("/dev/null", STDIN_FILENO, O_RDONLY);
      const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
      if (tty >= 0) _exit(kNotHeadless);
    }
    if (out_path != nullptr) Redirect(out_path, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    if (err_path != nullptr) Redirect(err_path, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    execvp(argv[first], argv + first);
    std::fprintf(stderr, "bench_measure: %s: %s\n", argv[first], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("bench_measure: wait4");
      return kSetupFailed;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &end);

  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (exit_status == kNotHeadless && headless) {
    std::fputs("bench_measure: the child still has a controlling terminal\n", stderr);
    return kNotHeadless;
  }
  const double micros = (Seconds(end) - Seconds(start)) * 1e6;
  std::printf("%.0f %ld %d\n", micros, usage.ru_maxrss, exit_status);
  return 0;
}
