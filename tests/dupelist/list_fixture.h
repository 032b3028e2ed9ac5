// A duplicate list in a temporary directory, and the bytes a list should hold.
#pragma once

#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "platform/file_ops.h"
#include "text/program_texts.h"

namespace qb::testing {

// A run's list kept in a fresh directory.
struct ListRun {
  explicit ListRun(FileOps& files = SystemFileOps()) {
    list.Files = &files;
    list.File.directory = dir.Path();
  }
  std::string OnDisk() const { return board::ReadFile(dir / "VESTORN.LST"); }
  bool TempLeft() const { return FileExists(dir / "VESTORN.$$$"); }

  board::TempDir dir;
  DupeList list;
};

// The text of the list's data lines, as a write-out gives them.
inline std::vector<std::string> TextLines(const DupeList& list) {
  LineText text;
  std::vector<std::string> lines;
  for (const ListLine& line : list.Lines) lines.emplace_back(text.Of(line));
  return lines;
}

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
