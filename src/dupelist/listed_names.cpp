/*
 * Names are found by probing slot by slot from their hash; a slot holds only an index, under which
 * Add keeps starts_, entries_ and hashes_ in step.
 */
#include "dupelist/listed_names.h"

#include <functional>

namespace qb {

// Slot counts stay powers of two, so size - 1 works as a mask; the leading 0 starts the first
// name.
ListedNames::ListedNames() : starts_{0}, slots_(1024, kFree) {}

std::uint32_t ListedNames::Hash(std::string_view name) {
  const std::size_t hash = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

const ListedNames::Entry* ListedNames::Find(std::string_view name) const {
  const std::uint32_t hash = Hash(name);
  const std::size_t mask = slots_.size() - 1;
  // Only a free slot ends a failed search, so the table must never fill.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t index = slots_[slot];
    if (index == kFree) return nullptr;
    if (hashes_[index] == hash && Name(index) == name) return &entries_[index];
  }
}

void ListedNames::Add(std::string_view name, Entry entry) {
  const std::uint32_t hash = Hash(name);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != kFree) slot = (slot + 1) & mask;
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  bytes_.append(name);
  starts_.push_back(bytes_.size());
  entries_.push_back(entry);
  hashes_.push_back(hash);
  // With 1024 slots the 717th name makes it grow: 7170 > 7168.
  if (entries_.size() * 10 > slots_.size() * 7) Grow();
}

void ListedNames::Grow() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, kFree);
  const std::size_t mask = slots.size() - 1;
  // The kept hashes place the entries anew without reading a name.
  for (std::uint32_t index = 0; index < hashes_.size(); ++index) {
    std::size_t slot = hashes_[index] & mask;
    while (slots[slot] != kFree) slot = (slot + 1) & mask;
    slots[slot] = index;
  }
  slots_ = std::move(slots);
}

}  // namespace qb
