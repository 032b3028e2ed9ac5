// The partners of a scan: the areas its own index is compared with, one
// pairing each, in ascending order. They are the areas in use after the
// scanned one, or with /S every other area in use. Every part of the walk
// that goes over them (the counting, where a scan stops, the key polls, the
// checking areas on the screen) takes them from here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "board/board_snapshot.h"

namespace qb {

// The partner of a loop point before the scan's first pairing: no area is
// numbered 0, so it comes before every pairing's points.
inline constexpr AreaNumber kBeforeFirstPairing{0};

// The partners stand at areas_in_use[first, end); with /S the scanned area
// stands among them too (`passed_over`), and is no partner. `end` is where
// the pairings stop: the end of areas_in_use for a scan that goes through.
struct ScanPartners {
  std::span<const AreaNumber> in_use;  // all the areas in use
  std::size_t first = 0;
  std::size_t end = 0;
  AreaNumber passed_over = AreaNumber::None();

  // Whether the area at areas_in_use[k] (k in [first, end)) is a partner.
  bool IsPartner(std::size_t k) const { return in_use[k] != passed_over; }
  // How many there are.
  std::size_t Count() const {
    if (passed_over.IsNone()) return end - first;
    return end - first -
           static_cast<std::size_t>(std::binary_search(Areas().begin(), Areas().end(), passed_over));
  }
  // areas_in_use[first, end), the area passed over among them.
  std::span<const AreaNumber> Areas() const { return in_use.subspan(first, end - first); }
  // The position of the first partner at or after `k`, or `end`.
  std::size_t PartnerFrom(std::size_t k) const { return k < end && !IsPartner(k) ? k + 1 : k; }
  // The position of the last partner, or `end` when there is none.
  std::size_t LastPosition() const {
    for (std::size_t k = end; k > first; --k)
      if (IsPartner(k - 1)) return k - 1;
    return end;
  }
  // The last partner, or kBeforeFirstPairing when there is none.
  AreaNumber Last() const {
    const std::size_t last = LastPosition();
    return last == end ? kBeforeFirstPairing : in_use[last];
  }
  // The first of `positions` (ascending, in areas_in_use) that is a
  // partner's, or `end` when none of them is.
  std::size_t FirstOf(std::span<const std::size_t> positions) const {
    const auto found = std::lower_bound(positions.begin(), positions.end(), first);
    for (auto it = found; it != positions.end() && *it < end; ++it)
      if (IsPartner(*it)) return *it;
    return end;
  }
  // The partners of the pairings before areas_in_use[stop] (stop in [first, end]).
  ScanPartners Before(std::size_t stop) const { return {in_use, first, stop, passed_over}; }
  // The first of the holdings of `shared`'s name from which the partners'
  // come (the holdings go by ascending area), in a scan with /S
  // (`single_area`) or without: every holding with /S, else those after the
  // own one. The own holding, met among them with /S, is passed over as the
  // area is. By the bool, not passed_over: CountArea's loop over the shared
  // entries is tighter so.
  static HoldingIndex FirstHoldingOf(const BoardSnapshot& board, const SharedEntry& shared,
                                     bool single_area) {
    return single_area ? board.FirstHolding(shared.SharedName()) : shared.own_holding.Next();
  }
};

// The partners of a scan of `area` (in use) that goes through; with /S
// (`single_area`) every area in use, `area` passed over.
inline ScanPartners PartnersOf(std::span<const AreaNumber> in_use, AreaNumber area, bool single_area) {
  if (single_area) return {in_use, 0, in_use.size(), area};
  const auto after = std::upper_bound(in_use.begin(), in_use.end(), area);
  return {in_use, static_cast<std::size_t>(after - in_use.begin()), in_use.size(), AreaNumber::None()};
}

}  // namespace qb
