// Runs the real quellbrand binary for end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace qb::testing {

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
                               const std::string& directory, const std::vector<std::string>& environment);

#ifdef QUELLBRAND_BINARY
// The same for the built program; QUELLBRAND_BINARY is defined for the test
// binaries only.
inline ProcessResult RunQuellbrand(const std::vector<std::string>& arguments, const std::string& directory,
                                   const std::vector<std::string>& environment) {
  return RunProgramBinary(QUELLBRAND_BINARY, arguments, directory, environment);
}
#endif

}  // namespace qb::testing
