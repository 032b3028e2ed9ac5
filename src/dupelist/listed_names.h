// The names of the list's data lines, as stored, each with where its line is
// and its first area: an open-addressing table over the names' bytes kept back
// to back, so that a lookup costs one probe of a small table and no node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class ListedNames {
 public:
  struct Entry {
    std::uint32_t line;
    std::uint32_t first_area;
  };

  ListedNames();

  // The entry of `name`, or null. Valid until the next Add.
  const Entry* Find(std::string_view name) const;
  // Adds `name`, which must not be there yet.
  void Add(std::string_view name, Entry entry);
  std::size_t Size() const { return entries_.size(); }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  static std::uint32_t Hash(std::string_view name);
  std::string_view Name(std::uint32_t index) const {
    return {bytes_.data() + starts_[index], starts_[index + 1] - starts_[index]};
  }
  void Grow();

  std::string bytes_;
  std::vector<std::size_t> starts_;  // by entry: offset in bytes_, plus the end
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> hashes_;  // by entry
  std::vector<std::uint32_t> slots_;   // entry index or kFree; at most 70 % full
};

}  // namespace qb
