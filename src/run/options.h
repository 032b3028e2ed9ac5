// The command line: the command-tail split and the two switches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

struct ScanSettings;

// The arguments joined by blanks, as the command tail.
std::string JoinArguments(const std::vector<std::string>& arguments);
// Parameters are maximal runs of bytes above 0x20.
std::vector<std::string> SplitCommandTail(std::string_view tail);
// The number of a /S switch: optional sign, then decimal or '$' hexadecimal.
std::optional<std::int32_t> ConvertNumber(std::string_view text);
void ParseOptions(ScanSettings& state, const std::vector<std::string>& parameters);

}  // namespace qb
