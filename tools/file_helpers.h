// Whole-file helpers and a temporary directory, for the board writer, the
// tools, the benchmarks and the tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

namespace qb::board {

// A temporary directory removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // `name` in the directory, its '/' written as the system's delimiter (on
  // Windows '\\'), so that the path reads as the program shows it.
  std::string operator/(const std::string& name) const {
    std::string joined = path_ + kDelimiter + name;
    std::replace(joined.begin() + static_cast<std::ptrdiff_t>(path_.size()), joined.end(), '/', kDelimiter);
    return joined;
  }
  static constexpr char kDelimiter = static_cast<char>(std::filesystem::path::preferred_separator);

 private:
  std::string path_;
};

// Whole-file helpers.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace qb::board
