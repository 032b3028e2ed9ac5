/*
 * Sorts patterns once into exact names and wildcard patterns, then answers for each name whether
 * one of them matches. Exact names go to a hash table, which is asked first. Wildcard patterns are
 * numbered by their place in wildcards_, and that number also indexes needs_ and fills either a
 * bucket of paired_ or unpaired_. A lookup visits the buckets of the pairs the name holds, then
 * the unpaired patterns, and runs the full wildcard match only where the cheap test passes.
 */
#include "text/name_patterns.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/text.h"
#include "text/wildcard.h"

namespace qb {

namespace {

// One bit for each byte, the same for both cases of a letter; bytes that
// share a bit (those from 0x80 up, say) only make the test less sharp.
// Letters, digits, '.', '-' and '_' have bits of their own.
std::uint64_t ByteBits(std::string_view text) {
  std::uint64_t bits = 0;
  for (const char c : text) bits |= std::uint64_t{1} << (static_cast<unsigned char>(UpperAscii(c)) & 63);
  return bits;
}

bool IsWildcard(char c) {
  return c == '*' || c == '?';
}

unsigned char UpperByte(char c) {
  return static_cast<unsigned char>(UpperAscii(c));
}

// FNV-1a over the upper-case bytes.
std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= UpperByte(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Must fold case just as FoldedHash does: names equal here but hashed apart would be missed by the
// lookup.
bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

}  // namespace

// Below kPairs, as both halves are under 64: "ab" and "AB" both give 1 * 64 + 2 = 66.
std::size_t NamePatterns::Pair(char first, char second) {
  return (UpperByte(first) & 63u) * 64 + (UpperByte(second) & 63u);
}

NamePatterns::NamePatterns(const std::vector<std::string>& patterns) {
  std::vector<std::pair<std::size_t, std::uint32_t>> paired;  // pair, pattern
  for (const std::string& pattern : patterns) {
    if (std::none_of(pattern.begin(), pattern.end(), IsWildcard)) {
      AddLiteral(pattern);
      continue;
    }
    const auto k = static_cast<std::uint32_t>(wildcards_.size());
    std::string bytes = pattern;
    std::erase_if(bytes, IsWildcard);
    const auto stars = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '*'));
    wildcards_.push_back(pattern);
    // A '?' counts towards the length, a '*' does not: "AB*.T?T" needs 6 bytes or more, "A?C"
    // exactly 3.
    needs_.push_back({ByteBits(bytes), pattern.size() - stars, stars != 0});
    // One pair is enough to file a pattern, so it stands in a single bucket and is tried at most
    // once per name.
    const auto side_by_side = std::adjacent_find(
        pattern.begin(), pattern.end(), [](char a, char b) { return !IsWildcard(a) && !IsWildcard(b); });
    if (side_by_side != pattern.end())
      paired.emplace_back(Pair(side_by_side[0], side_by_side[1]), k);
    else
      unpaired_.push_back(k);
  }
  std::sort(paired.begin(), paired.end());
  // Counts go one place up, so that the running sum leaves in starts_[q] the number of patterns
  // with a smaller pair. Pairs 66, 66, 70 give starts_[66] = 0, starts_[67] = 2 and starts_[71] =
  // 3.
  starts_.assign(kPairs + 1, 0);
  for (const auto& [pair, k] : paired) {
    ++starts_[pair + 1];
    paired_.push_back(k);
  }
  for (std::size_t q = 1; q < starts_.size(); ++q) starts_[q] += starts_[q - 1];
}

bool NamePatterns::Matches(std::string_view name) const {
  // Without a stop function the result is never nullopt, so it can be dereferenced.
  return *Matches(name, nullptr);
}

bool NamePatterns::MayMatch(std::uint32_t k, std::string_view name, std::uint64_t missing) const {
  const Needs& needs = needs_[k];
  // Necessary but not sufficient: bytes may share a bit and their order is not looked at, so
  // MatchesPattern still decides.
  return (needs.bytes & missing) == 0 &&
         (needs.longer ? name.size() >= needs.length : name.size() == needs.length);
}

std::optional<bool> NamePatterns::Matches(std::string_view name, bool (*stop)()) const {
  if (MatchesLiteral(name)) return true;
  // Also keeps a default-constructed object, whose starts_ is empty, from being indexed below.
  if (wildcards_.empty()) return false;
  const std::uint64_t missing = ~ByteBits(name);
  std::size_t looked_at = 0;
  bool stopped = false;
  // Whether pattern k matches; false too once stop() said so.
  const auto tried = [&](std::uint32_t k) {
    if (stop != nullptr && looked_at++ % kPatternsBetweenStopLooks == 0 && stop()) stopped = true;
    return !stopped && MayMatch(k, name, missing) && MatchesPattern(wildcards_[k], name);
  };
  // Each pair the name holds once, however often it holds it; a name longer
  // than there is room for here is tried on every pattern.
  std::array<std::uint16_t, 255> pairs;
  std::size_t pair_count = 0;
  const bool every = name.size() > pairs.size();
  if (!paired_.empty() && !every) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i)
      pairs[pair_count++] = static_cast<std::uint16_t>(Pair(name[i], name[i + 1]));
    // Sorting brings repeats together for unique: "ABAB" gives 66, 129, 66 and keeps 66, 129.
    std::sort(pairs.begin(), pairs.begin() + pair_count);
    pair_count =
        static_cast<std::size_t>(std::unique(pairs.begin(), pairs.begin() + pair_count) - pairs.begin());
  }
  for (std::size_t p = 0; p < pair_count; ++p)
    for (std::uint32_t j = starts_[pairs[p]]; j < starts_[pairs[p] + 1] && !stopped; ++j)
      if (tried(paired_[j])) return true;
  for (std::size_t j = 0; every && j < paired_.size() && !stopped; ++j)
    if (tried(paired_[j])) return true;
  for (std::size_t j = 0; j < unpaired_.size() && !stopped; ++j)
    if (tried(unpaired_[j])) return true;
  if (stopped) return std::nullopt;
  return false;
}

void NamePatterns::AddLiteral(const std::string& pattern) {
  if (MatchesLiteral(pattern)) return;
  // Starts at 64 slots and doubles when the 33rd name comes. The size stays a power of two, which
  // the masks rely on, and the free half ends every probe.
  if (2 * (literals_.size() + 1) > literal_slots_.size()) {
    std::vector<std::uint64_t> slots(std::max<std::size_t>(64, 2 * literal_slots_.size()), 0);
    for (const std::uint64_t entry : literal_slots_) {
      if (entry == 0) continue;
      // The entry lacks the low hash bits that choose the slot, so the hash is taken again from
      // the text.
      std::size_t slot = FoldedHash(literals_[(entry & 0xFFFFFFFF) - 1]) & (slots.size() - 1);
      while (slots[slot] != 0) slot = (slot + 1) & (slots.size() - 1);
      slots[slot] = entry;
    }
    literal_slots_ = std::move(slots);
  }
  const std::uint64_t hash = FoldedHash(pattern);
  std::size_t slot = hash & (literal_slots_.size() - 1);
  while (literal_slots_[slot] != 0) slot = (slot + 1) & (literal_slots_.size() - 1);
  literals_.push_back(pattern);
  // The size after push_back is the place plus 1, so an entry is never 0, the mark of a free slot.
  literal_slots_[slot] = (hash & ~std::uint64_t{0xFFFFFFFF}) | literals_.size();
}

bool NamePatterns::MatchesLiteral(std::string_view name) const {
  // With no names there are no slots either, and the probe would read outside the table.
  if (literals_.empty()) return false;
  const std::uint64_t hash = FoldedHash(name);
  for (std::size_t slot = hash & (literal_slots_.size() - 1);;
       slot = (slot + 1) & (literal_slots_.size() - 1)) {
    const std::uint64_t entry = literal_slots_[slot];
    if (entry == 0) return false;
    // Different names can share the top 32 bits, so the text confirms the match.
    if ((entry ^ hash) >> 32 == 0 && EqualFolded(literals_[(entry & 0xFFFFFFFF) - 1], name)) return true;
  }
}

}  // namespace qb
