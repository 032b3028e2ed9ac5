// A headless run of the program that the test starts and waits for itself,
// for the tests that hold one of its descriptors: a pipe it does not read, a
// FIFO or standard input it writes when it chooses. POSIX only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qb::testing {

// Starts `binary` with `arguments` in `directory`, headless (in a new
// session), with `environment` (through WithTestThreads), standard input on
// `in` and standard output on `out` (-1: /dev/null), standard error on
// /dev/null, no signal blocked and every signal at its default action.
pid_t StartProgramBinary(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::string& directory, const std::vector<std::string>& environment,
                         int in = -1, int out = -1);

// The child's exit status, or 128 + the signal that ended it; -1 when it
// cannot be waited for.
int WaitForExit(pid_t pid);

// Whether the pipe behind `read_end` holds its fill and takes no more.
bool PipeIsFull(int read_end);

#ifdef QUELLBRAND_BINARY
// The built program on the board below `directory`/ra.
inline pid_t StartQuellbrand(const std::string& directory, const std::vector<std::string>& arguments,
                             int in = -1, int out = -1) {
  return StartProgramBinary(QUELLBRAND_BINARY, arguments, directory, {"RA=" + directory + "/ra"}, in, out);
}
#endif

}  // namespace qb::testing
