// Numbers of one kind each: an index into one array, or a number of one
// thing, as a type of its own, so that one kind is never passed or stored for
// another, each with a none of its own instead of a shared sentinel.
#pragma once

#include <compare>
#include <cstdint>

namespace qb {

template <typename Kind>
struct Id {
  std::uint32_t value;

  static constexpr Id None() { return {UINT32_MAX}; }
  constexpr bool IsNone() const { return value == UINT32_MAX; }
  constexpr Id Next() const { return {value + 1}; }
  auto operator<=>(const Id&) const = default;
};

// A name's id in BoardSnapshot::names: a stored name or a comparable form.
using NameId = Id<struct NameKind>;
// An area's number, from 1, as FILES.RA numbers its records.
using AreaNumber = Id<struct AreaKind>;
// A holding, in BoardSnapshot::holdings.
using HoldingIndex = Id<struct HoldingKind>;
// A comparable name that two areas hold or more, numbered from 0 by
// FinishBoard, in BoardSnapshot::holding_starts.
using SharedNameIndex = Id<struct SharedNameKind>;
// An entry of a scan being counted, in AreaCount::entries.
using EntryIndex = Id<struct EntryKind>;
// A line a scan makes, in AreaCount::lines.
using NewLineIndex = Id<struct NewLineKind>;

}  // namespace qb
