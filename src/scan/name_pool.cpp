#include "scan/name_pool.h"

#include <functional>

namespace qb {

NamePool::NamePool() : starts_{0}, slots_(1024, kFree) {}

std::uint32_t NamePool::Intern(std::string_view name) {
  const std::size_t hash = std::hash<std::string_view>{}(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t id = slots_[slot];
    if (id == kFree) {
      const auto new_id = static_cast<std::uint32_t>(hashes_.size());
      bytes_.append(name);
      starts_.push_back(bytes_.size());
      hashes_.push_back(hash);
      slots_[slot] = new_id;
      // Keep the table at most half full so probes stay short.
      if (hashes_.size() * 2 > slots_.size()) Grow();
      return new_id;
    }
    if (hashes_[id] == hash && Name(id) == name) return id;
  }
}

void NamePool::Grow() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, kFree);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t id = 0; id < hashes_.size(); ++id) {
    std::size_t slot = hashes_[id] & mask;
    while (slots[slot] != kFree) slot = (slot + 1) & mask;
    slots[slot] = id;
  }
  slots_ = std::move(slots);
}

}  // namespace qb
