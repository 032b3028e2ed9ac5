// A plain model of a whole run, written straight from the record layouts and
// the list's rules (every file read record by record in the order of the walk,
// the name table searched linearly, the list's lines searched for the name),
// for fuzz_run to compare the program against. It covers installations whose
// index directory is ./Idx (an empty file-database path).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/text.h"

namespace qb::fuzz {

enum class ReferenceEnd { Normal, CannotOpen, Failure };

struct ReferenceResult {
  ReferenceEnd end = ReferenceEnd::Normal;
  int code = 0;  // for Failure
  bool list_created = false;
  std::vector<std::string> lines;  // the list as of the end, footer included after a normal end
  std::int64_t tally = 0;
  int cannot_open_lines = 0;
};

class ReferenceRun {
 public:
  ReferenceRun(const std::string& areas, const std::map<std::uint32_t, std::string>& indexes,
               std::uint16_t single_area, bool ignore_extensions)
      : areas_(areas), indexes_(indexes), single_(single_area), ignore_ext_(ignore_extensions) {}

  // The run after CONFIG.RA has been read: header, walk, footer.
  ReferenceResult Run(bool has_areas) {
    result_.list_created = true;
    result_.lines = {"Quellbrand v2.00", "Lists file names found in more than one file area", "",
                     "FileName     Found In These Areas",
                     "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----"};
    try {
      if (!has_areas) throw End{ReferenceEnd::CannotOpen, 0};
      Walk();
      result_.lines.push_back("");
      result_.lines.push_back(NumberText(result_.tally) + " Duplicates Found");
      result_.lines.push_back("");
    } catch (const End& end) {
      result_.end = end.kind;
      result_.code = end.code;
      if (end.kind == ReferenceEnd::CannotOpen) ++result_.cannot_open_lines;
    }
    return result_;
  }

 private:
  struct End {
    ReferenceEnd kind;
    int code;
  };
  static constexpr std::size_t kArea = 168;
  static constexpr std::size_t kIndex = 41;

  // Record k of a file of fixed-size records; a short one fails with 100.
  static std::string Record(const std::string& file, std::uint64_t k, std::size_t size) {
    if ((k + 1) * size > file.size()) throw End{ReferenceEnd::Failure, 100};
    return file.substr(k * size, size);
  }
  static std::string AreaName(const std::string& record) {
    std::size_t length = static_cast<unsigned char>(record[4]);
    return record.substr(5, std::min<std::size_t>(length, kArea - 5));
  }
  static std::string EntryName(const std::string& record) {
    std::size_t length = static_cast<unsigned char>(record[0]);
    return record.substr(1, std::min<std::size_t>(length, kIndex - 1));
  }
  static std::uint64_t Records(const std::string& file, std::size_t size) {
    return (file.size() + size - 1) / size;  // a partial last record still counts as "not at end"
  }

  // Names compare whole, at any length; without extensions a name that is all
  // extension (".A") still compares whole.
  std::string Comparable(const std::string& name) const {
    if (!ignore_ext_) return name;
    std::string base = BaseNamePart(name);
    return base.empty() ? name : base;
  }

  void Walk() {
    if (single_ != 0) {
      std::string record = Record(areas_, single_ - 1u, kArea);
      if (!AreaName(record).empty()) Scan(single_);
      return;
    }
    for (std::uint64_t k = 0; k < Records(areas_, kArea); ++k) {
      std::string record = Record(areas_, k, kArea);
      if (!AreaName(record).empty()) Scan(static_cast<std::uint32_t>(k + 1));
    }
  }

  void Scan(std::uint32_t n) {
    auto own = indexes_.find(n);
    if (own == indexes_.end()) {
      ++result_.cannot_open_lines;
      return;
    }
    for (std::uint64_t k = single_ != 0 ? 0 : n; k < Records(areas_, kArea); ++k) {
      std::string record = Record(areas_, k, kArea);
      const std::uint32_t m = static_cast<std::uint32_t>(k + 1);
      if (AreaName(record).empty() || m == single_) continue;
      auto other = indexes_.find(m);
      if (other == indexes_.end()) throw End{ReferenceEnd::CannotOpen, 0};
      std::vector<std::string> table;
      for (std::uint64_t i = 0; i < Records(other->second, kIndex); ++i) {
        std::string name = EntryName(Record(other->second, i, kIndex));
        if (!name.empty()) table.push_back(Comparable(name));
      }
      for (std::uint64_t i = 0; i < Records(own->second, kIndex); ++i) {
        std::string name = EntryName(Record(own->second, i, kIndex));
        if (name.empty()) continue;
        const std::string c = Comparable(name);
        for (const std::string& entry : table)
          if (entry == c) RecordDuplicate(name, n, m);
      }
    }
  }

  // The list as this program keeps it: one line per name, found by the whole
  // name as stored (and written with CR, LF and Ctrl-Z shown as '?'); a match under the line's first area
  // appends its field while the whole field fits in 255 bytes, and counts
  // either way; a match under another first area changes nothing.
  void RecordDuplicate(const std::string& name, std::uint32_t area, std::uint32_t other) {
    std::string listed = name;
    for (char& c : listed)
      if (c == '\r' || c == '\n' || c == '\x1a') c = '?';
    for (Listed& entry : listed_) {
      if (entry.name != name) continue;
      if (entry.first_area != area) return;
      ++result_.tally;
      std::string& line = result_.lines[entry.line];
      if (line.size() + 6 <= 255) line += Field(other);
      return;
    }
    ++result_.tally;
    listed_.push_back({name, area, result_.lines.size()});
    result_.lines.push_back(PadLeft(listed, 12) + Field(area) + Field(other));
  }
  static std::string Field(std::uint32_t area) {
    return PadLeft(NumberText(static_cast<std::int32_t>(area)), 6);
  }

  struct Listed {
    std::string name;
    std::uint32_t first_area;
    std::size_t line;
  };
  std::vector<Listed> listed_;
  const std::string& areas_;
  const std::map<std::uint32_t, std::string>& indexes_;
  std::uint16_t single_;
  bool ignore_ext_;
  ReferenceResult result_;
};

}  // namespace qb::fuzz
