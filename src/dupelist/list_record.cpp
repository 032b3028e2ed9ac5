#include "dupelist/list_record.h"

#include <new>

namespace qb {

namespace {

std::uint64_t Pair(std::size_t line, std::uint32_t area) {
  return static_cast<std::uint64_t>(line) << 32 | area;
}

}  // namespace

std::uint32_t ListRecord::NewPartner(std::uint32_t area, std::int64_t count) {
  // Partners are numbered in 32 bits; more of them than that would need some
  // hundred gigabytes anyway.
  if (partners_.size() >= kNone) throw std::bad_alloc();
  partners_.push_back({area, kNone, count});
  return static_cast<std::uint32_t>(partners_.size() - 1);
}

void ListRecord::AddLine(std::uint32_t other_area) {
  const std::uint32_t at = NewPartner(other_area, 1);
  try {
    lines_.push_back({at, at, 1, 1});
  } catch (...) {
    // Out of memory leaves the record as it was.
    partners_.pop_back();
    throw;
  }
}

std::int64_t* ListRecord::Find(std::size_t line, std::uint32_t area) {
  const Line& at = lines_[line];
  if (at.size > kSearched) {
    const auto found = by_pair_.find(Pair(line, area));
    return found != by_pair_.end() ? &partners_[found->second].count : nullptr;
  }
  for (std::uint32_t partner = at.head; partner != kNone; partner = partners_[partner].next)
    if (partners_[partner].area == area) return &partners_[partner].count;
  return nullptr;
}

void ListRecord::Index(std::size_t line, std::uint32_t partner) {
  by_pair_.emplace(Pair(line, partners_[partner].area), partner);
}

void ListRecord::AddMatches(std::size_t line, std::uint32_t other_area, std::int64_t count) {
  Line& at = lines_[line];
  // Most matches are of the area the line matched last.
  if (partners_[at.tail].area == other_area) {
    partners_[at.tail].count += count;
    at.matches += count;
    return;
  }
  if (std::int64_t* found = Find(line, other_area)) {
    *found += count;
    at.matches += count;
    return;
  }
  const std::uint32_t partner = NewPartner(other_area, count);
  try {
    // A line that outgrows its search has all its partners indexed.
    if (at.size == kSearched) {
      for (std::uint32_t k = at.head; k != kNone; k = partners_[k].next) Index(line, k);
    }
    if (at.size >= kSearched) Index(line, partner);
  } catch (...) {
    if (at.size == kSearched) {
      for (std::uint32_t k = at.head; k != kNone; k = partners_[k].next)
        by_pair_.erase(Pair(line, partners_[k].area));
    }
    partners_.pop_back();
    throw;
  }
  partners_[at.tail].next = partner;
  at.tail = partner;
  ++at.size;
  at.matches += count;
}

}  // namespace qb
