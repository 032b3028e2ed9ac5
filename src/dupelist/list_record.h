// The matches recorded on each of the duplicate list's data lines, for its
// JSON form, also those the 255-character limit keeps off the text line: for
// each line the areas it matched, each once, in the order of its first match,
// with the number of matches. The record grows with the lines and the
// distinct (line, area) pairs, never with the number of matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qb {

class ListRecord {
 public:
  // A new line, the one after the last, with its first match.
  void AddLine(std::uint32_t other_area);
  // `count` more matches of `other_area` on line `line` (0-based).
  void AddMatches(std::size_t line, std::uint32_t other_area, std::int64_t count);

  std::size_t LineCount() const { return lines_.size(); }
  std::size_t PartnerCount() const { return partners_.size(); }
  // Calls visit(area, count) for each area line `line` matched, in the order
  // of their first matches.
  template <typename Visit>
  void ForEachPartner(std::size_t line, Visit visit) const {
    for (std::uint32_t at = lines_[line].head; at != kNone; at = partners_[at].next)
      visit(partners_[at].area, partners_[at].count);
  }
  // The line's share of the tally.
  std::int64_t Matches(std::size_t line) const { return lines_[line].matches; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Partner {
    std::uint32_t area;
    std::uint32_t next;  // the line's next partner, or kNone
    std::int64_t count;
  };
  struct Line {
    std::uint32_t head;
    std::uint32_t tail;
    std::uint32_t size;  // partners
    std::int64_t matches;
  };
  // Lines of up to this many partners are searched along their list; longer
  // ones through `by_pair_`.
  static constexpr std::uint32_t kSearched = 8;
  std::uint32_t NewPartner(std::uint32_t area, std::int64_t count);
  std::int64_t* Find(std::size_t line, std::uint32_t area);
  void Index(std::size_t line, std::uint32_t partner);

  std::vector<Line> lines_;
  std::vector<Partner> partners_;
  // (line, area) to its partner, for the lines of many partners.
  std::unordered_map<std::uint64_t, std::uint32_t> by_pair_;
};

}  // namespace qb
