/*
 * Copies one variable of the test process's own environment into a child's entry list, unless it
 * is unset or the list already names it.
 */
#include "process.h"

#include <cstdlib>

namespace qb::testing {

std::vector<std::string> WithTestThreads(std::vector<std::string> environment) {
  const char* threads = std::getenv("QUELLBRAND_THREADS");
  if (threads == nullptr) return environment;
  for (const std::string& entry : environment)
    if (entry.rfind("QUELLBRAND_THREADS=", 0) == 0) return environment;
  environment.push_back(std::string("QUELLBRAND_THREADS=") + threads);
  return environment;
}

}  // namespace qb::testing
