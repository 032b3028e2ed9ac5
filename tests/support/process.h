// Runs the real quellbrand binary for end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace qb::testing {

// What a child's standard output or standard error is.
enum class Stream {
  Captured,    // a pipe read into ProcessResult
  Closed,      // no descriptor at all
  BrokenPipe,  // a pipe whose reading end is closed: a write fails (or raises SIGPIPE)
};

// How the child is set up beyond its arguments and environment.
struct ChildSetup {
  Stream standard_output = Stream::Captured;
  Stream standard_error = Stream::Captured;
  long file_size_limit = -1;   // RLIMIT_FSIZE in bytes, -1: unchanged
  long open_files_limit = -1;  // RLIMIT_NOFILE, -1: unchanged
};

struct ProcessResult {
  int exit_status = -1;  // the exit status, or 128 + signal when killed by one
  std::string standard_output;
  std::string standard_error;
};

// The tests run once with each number of loading threads: CTest sets
// QUELLBRAND_THREADS for the test process, and every run a test makes takes
// it on. `environment` ("NAME=value" entries) with that entry added, unless
// it names QUELLBRAND_THREADS itself.
std::vector<std::string> WithTestThreads(std::vector<std::string> environment);

// Runs `binary` with `arguments` in `directory`, headless (in a new session,
// so it has no controlling terminal), with the environment `environment`
// (through WithTestThreads) and no standard input. exit_status stays -1 when
// the process could not be started at all.
ProcessResult RunProgramBinary(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& directory, const std::vector<std::string>& environment,
                               const ChildSetup& setup = {});

#ifdef QUELLBRAND_BINARY
// The same for the built program; QUELLBRAND_BINARY is defined for the test
// binaries only.
inline ProcessResult RunQuellbrand(const std::vector<std::string>& arguments, const std::string& directory,
                                   const std::vector<std::string>& environment,
                                   const ChildSetup& setup = {}) {
  return RunProgramBinary(QUELLBRAND_BINARY, arguments, directory, environment, setup);
}
#endif

}  // namespace qb::testing
