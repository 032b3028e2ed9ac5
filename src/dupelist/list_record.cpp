#include "dupelist/list_record.h"

#include <new>

namespace qb {

std::uint32_t ListRecord::NewRun(std::uint32_t area, std::int64_t count) {
  // Runs are numbered in 32 bits; more of them than that would need some
  // hundred gigabytes anyway.
  if (runs_.size() >= kNone) throw std::bad_alloc();
  runs_.push_back({area, kNone, count});
  return static_cast<std::uint32_t>(runs_.size() - 1);
}

void ListRecord::AddLine(std::uint32_t other_area) {
  const std::uint32_t run = NewRun(other_area, 1);
  lines_.push_back({run, run});
}

void ListRecord::AddMatches(std::size_t line, std::uint32_t other_area, std::int64_t count) {
  Line& at = lines_[line];
  Run& tail = runs_[at.tail];
  if (tail.area == other_area) {
    tail.count += count;
    return;
  }
  const std::uint32_t run = NewRun(other_area, count);
  runs_[at.tail].next = run;
  at.tail = run;
}

}  // namespace qb
