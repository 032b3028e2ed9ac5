#include "text/name_pool.h"

#include <algorithm>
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

template <typename Word>
Word Load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The ring of names being fetched ahead of their probe.
constexpr std::size_t kAhead = 16;

// Grows as push_back would, so that the push_back that follows cannot fail.
template <typename Vector>
void RoomForOneMore(Vector& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(16, v.size() * 2));
}

}  // namespace

NamePool::NamePool() : starts_{0}, slots_(1024, kFree) {}

// Eight bytes at a time, each word folded in by a multiplication and the
// whole mixed once at the end: names are short, and this is most of what
// interning a new name costs besides its memory traffic.
std::uint32_t NamePool::Hash(std::string_view name) {
  const char* bytes = name.data();
  std::size_t left = name.size();
  std::uint64_t h = kMultiplier * (left + 1);
  for (; left >= 8; bytes += 8, left -= 8) h = (h ^ Load<std::uint64_t>(bytes)) * kMultiplier;
  // The last bytes in two loads at most, which may overlap: every byte is in
  // one of them, and the length is in h. The empty name may have no bytes at
  // all to point at.
  std::uint64_t tail = 0;
  if (left >= 4) {
    tail = Load<std::uint32_t>(bytes) | std::uint64_t{Load<std::uint32_t>(bytes + left - 4)} << 32;
  } else if (left != 0) {
    const auto byte = [&](std::size_t k) { return std::uint64_t{static_cast<unsigned char>(bytes[k])}; };
    tail = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
  }
  return static_cast<std::uint32_t>(Mix(h ^ tail));
}

std::uint32_t NamePool::Find(std::string_view name, std::uint32_t hash) {
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  const std::uint32_t tag = hash & ~mask;
  for (std::uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t found = slots_[slot];
    if (found == kFree) {
      const std::uint32_t new_id = Size();
      if (bytes_.size() + name.size() > UINT32_MAX)
        throw std::length_error("NamePool: more than 4 GiB of names");
      // Room first: memory running out then leaves the pool as it was, so
      // other threads still loading may go on with it until they stop.
      RoomForOneMore(starts_);
      RoomForOneMore(hashes_);
      // Room made unwritten and then copied into: a range insert through the
      // vector's allocator would copy a byte at a time.
      const std::size_t at = bytes_.size();
      bytes_.resize(at + name.size());
      if (!name.empty()) std::memcpy(bytes_.data() + at, name.data(), name.size());
      starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
      hashes_.push_back(hash);
      slots_[slot] = tag | new_id;
      if (static_cast<std::size_t>(Size()) * 10 > slots_.size() * 7) Grow();
      return new_id;
    }
    if ((found & ~mask) == tag && Name(found & mask) == name) return found & mask;
  }
}

std::uint32_t NamePool::Intern(std::string_view name) {
  return Intern(name, Hash(name));
}

std::uint32_t NamePool::Lookup(std::string_view name) const {
  const std::uint32_t hash = Hash(name);
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  const std::uint32_t tag = hash & ~mask;
  for (std::uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t found = slots_[slot];
    if (found == kFree) return kNotHeld;
    if ((found & ~mask) == tag && Name(found & mask) == name) return found & mask;
  }
}

std::uint32_t NamePool::Intern(std::string_view name, std::uint32_t hash) {
  return Find(name, hash);
}

void NamePool::InternEach(std::span<const std::string_view> names, std::uint32_t* ids) {
  InternEachWith(
      names, [&](std::size_t k) { return Hash(names[k]); }, ids);
}

void NamePool::InternEach(std::span<const std::string_view> names, const std::uint32_t* hashes,
                          std::uint32_t* ids) {
  InternEachWith(
      names, [&](std::size_t k) { return hashes[k]; }, ids);
}

template <typename HashOf>
void NamePool::InternEachWith(std::span<const std::string_view> names, HashOf hash_of, std::uint32_t* ids) {
  // Three steps ahead of each probe: the name's home slot is fetched, then
  // the offset of the name it holds (when its hash bits agree), then that
  // name's bytes, so that a name met before costs no wait either.
  constexpr std::size_t kSlotAhead = 12, kOffsetAhead = 8, kBytesAhead = 4;
  static_assert(kSlotAhead < kAhead);
  std::uint32_t hashes[kAhead];
  std::uint32_t candidates[kAhead];
  const std::size_t count = names.size();
  const auto mask = [&] { return static_cast<std::uint32_t>(slots_.size() - 1); };
  const auto fetch_slot = [&](std::size_t k) {
    const std::uint32_t hash = hash_of(k);
    hashes[k % kAhead] = hash;
    Prefetch(&slots_[hash & mask()]);
  };
  const auto fetch_offset = [&](std::size_t k) {
    const std::uint32_t hash = hashes[k % kAhead];
    candidates[k % kAhead] = kFree;
    // The first slots of its probe sequence, as far as they are in use.
    for (std::uint32_t slot = hash & mask(), probes = 0; probes < 8; slot = (slot + 1) & mask(), ++probes) {
      const std::uint32_t found = slots_[slot];
      if (found == kFree) break;
      if ((found & ~mask()) != (hash & ~mask())) continue;
      candidates[k % kAhead] = found & mask();
      Prefetch(&starts_[found & mask()]);
      break;
    }
  };
  const auto fetch_bytes = [&](std::size_t k) {
    const std::uint32_t candidate = candidates[k % kAhead];
    if (candidate == kFree) return;
    // Comparing loads 32 bytes at a time, which may reach into the next line.
    const char* bytes = bytes_.data() + starts_[candidate];
    Prefetch(bytes);
    Prefetch(bytes + 31);
  };
  for (std::size_t k = 0; k < count && k < kSlotAhead; ++k) fetch_slot(k);
  for (std::size_t k = 0; k < count && k < kOffsetAhead; ++k) fetch_offset(k);
  for (std::size_t k = 0; k < count && k < kBytesAhead; ++k) fetch_bytes(k);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t hash = hashes[k % kAhead];
    if (k + kSlotAhead < count) fetch_slot(k + kSlotAhead);
    if (k + kOffsetAhead < count) fetch_offset(k + kOffsetAhead);
    if (k + kBytesAhead < count) fetch_bytes(k + kBytesAhead);
    ids[k] = Find(names[k], hash);
  }
}

// The table is made large enough for the names to come at once: growing it
// by doubling would touch all of it again at every step.
void NamePool::Reserve(std::size_t names, std::size_t bytes) {
  try {
    bytes_.reserve(bytes_.size() + bytes);
    starts_.reserve(starts_.size() + names);
    hashes_.reserve(hashes_.size() + names);
    std::size_t size = slots_.size();
    while ((Size() + names) * 10 > size * 7 && size < (std::size_t{1} << 31)) size *= 2;
    if (size != slots_.size()) Rehash(size);
  } catch (const std::exception&) {
    // Only a hint.
  }
}

void NamePool::Grow() {
  if (slots_.size() > UINT32_MAX / 2) throw std::length_error("NamePool: too many names");
  Rehash(slots_.size() * 2);
}

void NamePool::Rehash(std::size_t size) {
  UnwrittenVector<std::uint32_t> slots(size, kFree);
  const auto mask = static_cast<std::uint32_t>(size - 1);
  const auto count = static_cast<std::uint32_t>(hashes_.size());
  for (std::uint32_t id = 0; id < count; ++id) {
    if (id + kAhead < count) Prefetch(&slots[hashes_[id + kAhead] & mask]);
    std::uint32_t slot = hashes_[id] & mask;
    while (slots[slot] != kFree) slot = (slot + 1) & mask;
    slots[slot] = (hashes_[id] & ~mask) | id;
  }
  slots_ = std::move(slots);
}

}  // namespace qb
