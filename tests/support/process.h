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

// Runs QUELLBRAND_BINARY with `arguments` in `directory`, headless (in a new
// session, so it has no controlling terminal), with exactly the environment
// `environment` ("NAME=value" entries) and no standard input.
ProcessResult RunQuellbrand(const std::vector<std::string>& arguments, const std::string& directory,
                            const std::vector<std::string>& environment);

}  // namespace qb::testing
