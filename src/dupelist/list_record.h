// Every match recorded on each of the duplicate list's data lines, for its JSON
// form, also those the 255-character limit keeps off the text line. Matches of
// the same other area that follow one another on a line are kept as one run
// with a count, so the record grows with the lines and the pairings that add to
// them, never with the number of matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qb {

class ListRecord {
 public:
  struct Run {
    std::uint32_t area;
    std::uint32_t next;  // the line's next run, or kNone
    std::int64_t count;
  };

  // A new line, the one after the last, with its first match.
  void AddLine(std::uint32_t other_area);
  // `count` more matches of `other_area` on line `line` (0-based).
  void AddMatches(std::size_t line, std::uint32_t other_area, std::int64_t count);

  std::size_t LineCount() const { return lines_.size(); }
  std::size_t RunCount() const { return runs_.size(); }
  // Calls visit(area, count) for each run of line `line`, in order.
  template <typename Visit>
  void ForEachRun(std::size_t line, Visit visit) const {
    for (std::uint32_t run = lines_[line].head; run != kNone; run = runs_[run].next)
      visit(runs_[run].area, runs_[run].count);
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Line {
    std::uint32_t head;
    std::uint32_t tail;
  };
  std::uint32_t NewRun(std::uint32_t area, std::int64_t count);

  std::vector<Line> lines_;
  std::vector<Run> runs_;
};

}  // namespace qb
