/*
 * Gives each distinct byte string an id through an open-addressed hash table with linear probing.
 * Intern and InternEach hash a name and hand it to Find, which returns the stored id or appends
 * the bytes and claims the free slot that ended the probe. Grow doubles the table well before it
 * fills, so every probe ends.
 */
#include "scan/name_pool.h"

#include <cstring>
#include <stdexcept>

namespace qb {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 33;
  return h;
}

// Names are fetched this many ahead of their probe.
constexpr std::size_t kAhead = 8;

}  // namespace

NamePool::NamePool() : starts_{0}, slots_(1024, Slot{kFree, 0}) {}

// Eight bytes at a time: names are short, and this is most of what interning
// a new name costs besides its memory traffic.
std::uint32_t NamePool::Hash(std::string_view name) {
  const char* bytes = name.data();
  std::size_t left = name.size();
  // The length goes into the seed because the last word is padded with zeros: "a" and "a" plus a
  // zero byte would otherwise hash alike.
  std::uint64_t h = kMultiplier * (left + 1);
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    h = (h ^ Mix(word)) * kMultiplier;
    bytes += 8;
    left -= 8;
  }
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, left);
  h = Mix(h ^ word);
  return static_cast<std::uint32_t>(h);
}

std::uint32_t NamePool::Find(std::string_view name, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot found = slots_[slot];
    if (found.id == kFree) {
      const std::uint32_t new_id = Size();
      bytes_.append(name);
      if (bytes_.size() > UINT32_MAX) throw std::length_error("NamePool: more than 4 GiB of names");
      starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
      slots_[slot] = {new_id, hash};
      // At 1024 slots the 717th name triggers this (7170 > 7168); doubling keeps the size a power
      // of two, which the masks need.
      if (static_cast<std::size_t>(Size()) * 10 > slots_.size() * 7) Grow();
      return new_id;
    }
    if (found.hash == hash && Name(found.id) == name) return found.id;
  }
}

std::uint32_t NamePool::Intern(std::string_view name) {
  return Find(name, Hash(name));
}

void NamePool::InternEach(std::span<const std::string_view> names, std::uint32_t* ids) {
  std::uint32_t hashes[kAhead];
  const std::size_t count = names.size();
  const auto fetch = [&](std::size_t k) {
    const std::uint32_t hash = Hash(names[k]);
    hashes[k % kAhead] = hash;
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  };
  for (std::size_t k = 0; k < count && k < kAhead; ++k) fetch(k);
  for (std::size_t k = 0; k < count; ++k) {
    // Copied out before fetch(k + kAhead) overwrites the same entry: at k = 3, index 11 also lands
    // in entry 3.
    const std::uint32_t hash = hashes[k % kAhead];
    if (k + kAhead < count) fetch(k + kAhead);
    ids[k] = Find(names[k], hash);
  }
}

void NamePool::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{kFree, 0});
  const std::size_t mask = slots.size() - 1;
  for (const Slot& old : slots_) {
    if (old.id == kFree) continue;
    // Stored names are already distinct, so the first free slot will do.
    std::size_t slot = old.hash & mask;
    while (slots[slot].id != kFree) slot = (slot + 1) & mask;
    slots[slot] = old;
  }
  slots_ = std::move(slots);
}

}  // namespace qb
