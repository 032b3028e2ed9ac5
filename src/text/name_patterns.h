// A list of exclusion patterns (text/wildcard.h) made ready for matching
// many names: a pattern without '*' or '?' matches one name only, in any
// ASCII case, and is looked up in a hash set; one with two bytes side by side
// is tried only on names that hold them; the rest are tried in turn. Each is
// passed over at once when the name lacks one of its bytes or has too few.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class NamePatterns {
 public:
  // The patterns with wildcards looked at between two looks at `stop`.
  static constexpr std::size_t kPatternsBetweenStopLooks = 1024;

  NamePatterns() = default;
  explicit NamePatterns(const std::vector<std::string>& patterns);

  bool Empty() const { return literals_.empty() && wildcards_.empty(); }
  // Whether a pattern matches `name`.
  bool Matches(std::string_view name) const;
  // The same, asking stop() before the first and every
  // kPatternsBetweenStopLooks-th pattern with wildcards it looks at, so that
  // no list is too long for a signal; nullopt once it says true.
  std::optional<bool> Matches(std::string_view name, bool (*stop)()) const;

 private:
  // The patterns without wildcards in a table of open addressing: a slot
  // holds the top half of a name's hash and 1 + its place in literals_, or 0
  // when free, so that a name matched by none (most are) costs one look at
  // memory. Half the slots at least are free.
  void AddLiteral(const std::string& pattern);
  bool MatchesLiteral(std::string_view name) const;

  // Two bytes side by side that a pattern holds, or a name, as one of
  // kPairs numbers: those of the upper-case bytes' ByteBits, so the two
  // cases of a letter give the same.
  static constexpr std::size_t kPairs = 64 * 64;
  static std::size_t Pair(char first, char second);

  // What a pattern with wildcards needs of a name, tested before it is matched.
  struct Needs {
    std::uint64_t bytes;  // its bytes other than '*' and '?' (ByteBits)
    std::size_t length;   // its bytes other than '*'
    bool longer;          // whether it has a '*', so a name may be longer
  };
  bool MayMatch(std::uint32_t k, std::string_view name, std::uint64_t missing) const;

  std::vector<std::string> literals_;
  std::vector<std::uint64_t> literal_slots_;
  std::vector<std::string> wildcards_;
  std::vector<Needs> needs_;  // by pattern with wildcards
  // The patterns with two bytes side by side, by the Pair of the first two:
  // those of pair q are paired_[starts_[q]] up to paired_[starts_[q + 1]].
  std::vector<std::uint32_t> paired_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> unpaired_;  // the others
};

}  // namespace qb
