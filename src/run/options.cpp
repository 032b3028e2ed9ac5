// STUB: replaced by the command-line rules.
#include "run/options.h"

#include "run/run_state.h"

namespace qb {
std::string JoinArguments(const std::vector<std::string>&) { return {}; }
std::vector<std::string> SplitCommandTail(std::string_view) { return {}; }
std::optional<std::int32_t> ConvertNumber(std::string_view) { return std::nullopt; }
void ParseOptions(RunState& state, const std::vector<std::string>&) { state.SingleArea = 0; state.IgnoreExtensions = false; }
}  // namespace qb
