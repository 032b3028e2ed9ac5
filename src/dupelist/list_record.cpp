#include "dupelist/list_record.h"

#include <new>

namespace qb {

namespace {

std::uint64_t Pair(std::size_t line, std::uint32_t area) {
  return static_cast<std::uint64_t>(line) << 32 | area;
}

}  // namespace

std::uint32_t ListRecord::NewPartner(std::size_t line, std::uint32_t area, std::int64_t count) {
  // Partners are numbered in 32 bits; more of them than that would need some
  // hundred gigabytes anyway.
  if (partners_.size() >= kNone) throw std::bad_alloc();
  const auto at = static_cast<std::uint32_t>(partners_.size());
  partners_.push_back({area, kNone, count});
  try {
    by_pair_.emplace(Pair(line, area), at);
  } catch (...) {
    // Out of memory leaves the record as it was.
    partners_.pop_back();
    throw;
  }
  return at;
}

void ListRecord::AddLine(std::uint32_t other_area) {
  const std::size_t line = lines_.size();
  const std::uint32_t at = NewPartner(line, other_area, 1);
  try {
    lines_.push_back({at, at, 1});
  } catch (...) {
    by_pair_.erase(Pair(line, other_area));
    partners_.pop_back();
    throw;
  }
}

void ListRecord::AddMatches(std::size_t line, std::uint32_t other_area, std::int64_t count) {
  Line& at = lines_[line];
  at.matches += count;
  // Most matches are of the area the line matched last.
  if (partners_[at.tail].area == other_area) {
    partners_[at.tail].count += count;
    return;
  }
  const auto found = by_pair_.find(Pair(line, other_area));
  if (found != by_pair_.end()) {
    partners_[found->second].count += count;
    return;
  }
  const std::uint32_t partner = NewPartner(line, other_area, count);
  partners_[at.tail].next = partner;
  at.tail = partner;
}

}  // namespace qb
