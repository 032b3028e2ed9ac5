// How this system names files, where that differs from DOS.
#pragma once

#include <string_view>

namespace qb {

#ifdef _WIN32
// The board's DOS paths are the system's own (backslashes, drive letters, UNC
// names), and the system matches names without regard to letter case.
inline constexpr bool kDosPathsAreNative = true;
// What the program puts between the components of a path it builds.
inline constexpr char kPathDelimiter = '\\';
// What it takes as a delimiter in a path it is given.
inline constexpr std::string_view kPathDelimiters = "\\/";
#else
inline constexpr bool kDosPathsAreNative = false;
inline constexpr char kPathDelimiter = '/';
inline constexpr std::string_view kPathDelimiters = "/";
#endif

}  // namespace qb
