// Whether a test's run left a file behind, a dangling link counting as one.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace qb::testing {

inline bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace qb::testing
