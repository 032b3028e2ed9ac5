// The program's own texts that more than one part of it shows: its name and
// version, the banner, and the notice line of the screen and the list.
#pragma once

#include <string_view>

namespace qb {

inline constexpr std::string_view kProgramName = "quellbrand";
inline constexpr std::string_view kProgramVersion = QUELLBRAND_VERSION;

inline constexpr std::string_view kBanner = "Quellbrand v2.00";
// Row 2 of the screen and line 2 of the list.
inline constexpr std::string_view kNoticeLine = "Lists file names found in more than one file area";

// The list, and the temporary file it is written through.
inline constexpr std::string_view kListFileName = "VESTORN.LST";
inline constexpr std::string_view kTempFileName = "VESTORN.$$$";

}  // namespace qb
