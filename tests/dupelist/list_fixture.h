// A duplicate list in a temporary directory, and the bytes a list should hold.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "platform/file_ops.h"
#include "run/run_state.h"
#include "screen/status_display.h"

namespace qb::testing {

class ListDir {
 public:
  ListDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dupelist-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ListDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ListDir(const ListDir&) = delete;
  ListDir& operator=(const ListDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// A run's list kept in a fresh directory.
struct ListRun {
  explicit ListRun(FileOps& files = SystemFileOps()) {
    state.Files = &files;
    state.ListDirectory = dir.Path();
  }
  std::string OnDisk() const { return ReadBytes(dir / "VESTORN.LST"); }
  bool TempLeft() const { return Exists(dir / "VESTORN.$$$"); }

  ListDir dir;
  RunState state;
};

inline std::string HeaderBytes() {
  return "Quellbrand v2.00\r\n" + std::string(kNoticeLine) +
         "\r\n\r\nFileName     Found In These Areas\r\n"
         "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----\r\n";
}

inline std::string DataBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline std::string CompleteList(const std::vector<std::string>& lines, int tally) {
  return HeaderBytes() + DataBytes(lines) + "\r\n" + std::to_string(tally) + " Duplicates Found\r\n\r\n";
}

}  // namespace qb::testing
