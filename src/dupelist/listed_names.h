// The names of the list's data lines, as stored, each with where its line is
// and its first area, kept in a NamePool: a name's id is its place in the
// entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/name_pool.h"

namespace qb {

class ListedNames {
 public:
  struct Entry {
    std::uint32_t line;
    std::uint32_t first_area;
  };

  // The entry of `name`, or null. Valid until the next Add.
  const Entry* Find(std::string_view name) const {
    const std::uint32_t id = names_.Lookup(name);
    return id == NamePool::kNotHeld ? nullptr : &entries_[id];
  }
  // Adds `name`, which must not be there yet.
  void Add(std::string_view name, Entry entry) {
    names_.Intern(name);
    entries_.push_back(entry);
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  NamePool names_;
  std::vector<Entry> entries_;  // by the name's id
};

}  // namespace qb
