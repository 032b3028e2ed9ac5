// STUB: replaced by the process runner.
#include "process.h"

namespace qb::testing {
ProcessResult RunQuellbrand(const std::vector<std::string>&, const std::string&, const std::vector<std::string>&) {
  return {};
}
}  // namespace qb::testing
