// The program's version, from the build.
#pragma once

#include <string_view>

namespace qb {

inline constexpr std::string_view kProgramName = "quellbrand";
inline constexpr std::string_view kProgramVersion = QUELLBRAND_VERSION;

}  // namespace qb
