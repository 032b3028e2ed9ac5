// FinishBoard: which areas hold each comparable name, as holdings by ascending
// area, and which entries of each index can match at all, each with its own
// holding and whether an earlier area lists its name.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "board/board_snapshot.h"
#include "board/until_stopped.h"
#include "platform/prefetch.h"
#include "platform/signals.h"
#include "platform/tasks.h"

namespace qb {

namespace {

// In IndexParts::entries, once FillHoldings is through: an entry whose name
// no other area holds.
constexpr std::uint32_t kNoHolding = UINT32_MAX;

// So many names at least make a part worth a thread of its own.
constexpr std::uint32_t kLeastNamesAPart = 4096;
// The comparable ids [first, first + count), counted by one thread, so that
// a name's counts are only ever touched by one. Its entries come to it from
// every index in area order, sorted out beforehand (IndexParts).
struct HoldingPart {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  // By comparable id - first: how many areas hold it (CountHolders).
  UnwrittenVector<std::uint32_t> held;
  std::uint32_t holdings = 0;  // the holdings of its names
  // By comparable id - first: the holding to fill next (NumberHoldings, in
  // the room of `held`).
  UnwrittenVector<std::uint32_t> next_holding;
};

std::uint32_t HoldingsFor(std::uint32_t held) {
  return held >= 2 ? held + 1 : 0;
}

// One index's named entries by the part their comparable id falls in (the id
// shifted right by `shift`), each part's in index order at [starts[p],
// starts[p + 1]): reading only its own lets a part go through the board at the
// cost of its own entries, not of all of them. Each entry is its comparable id
// until FillHoldings puts its own holding in its place (kNoHolding when no
// other area holds the name), which FindShared then takes in index order.
struct IndexParts {
  std::vector<std::uint32_t> entries;
  std::vector<std::uint32_t> starts;
};

std::size_t PartOf(std::uint32_t comparable, unsigned shift, std::size_t parts) {
  return parts == 1 ? 0 : comparable >> shift;
}

// Stops early, the split unfinished, at StopRequested().
void SplitIndex(const BoardSnapshot& board, const IndexSnapshot& index, unsigned shift, std::size_t parts,
                IndexParts& split) {
  split.starts.assign(parts + 1, 0);
  // f(comparable) for each named entry, in index order.
  const auto each_named = [&](auto f) {
    return EachUntilStopped(std::uint32_t{0}, index.Records(), [&](std::uint32_t position) {
      if (const NameId comparable = board.Comparable(index.names[position]); !comparable.IsNone())
        f(comparable.value);
    });
  };
  if (parts == 1) {
    split.entries.reserve(index.named);
    if (!each_named([&](std::uint32_t comparable) { split.entries.push_back(comparable); })) return;
    split.starts[1] = static_cast<std::uint32_t>(split.entries.size());
    return;
  }
  if (!each_named([&](std::uint32_t comparable) { ++split.starts[(comparable >> shift) + 1]; })) return;
  for (std::size_t p = 0; p < parts; ++p) split.starts[p + 1] += split.starts[p];
  std::vector<std::uint32_t> next(split.starts.begin(), split.starts.end() - 1);
  split.entries.resize(split.starts[parts]);
  each_named([&](std::uint32_t comparable) { split.entries[next[comparable >> shift]++] = comparable; });
}

// Calls visit(area, entry) for each entry of part `p`, by area and then
// position; false when it stopped at StopRequested(). The passes wait on
// memory for most of their time, so each is told of the entries it will meet
// a few steps ahead, fetch(far, near), to fetch what they need in two steps.
// The loops here and below read the arrays through plain pointers held in
// locals: through the structs the compiler reads them again after every
// store, and the passes wait on memory again.
template <typename Visit, typename Fetch>
bool EachEntryOf(std::vector<IndexParts>& splits, std::size_t p, Visit visit, Fetch fetch) {
  constexpr std::uint32_t kFarAhead = 16, kNearAhead = 8;
  for (std::uint32_t area = 1; area <= splits.size(); ++area) {
    IndexParts& split = splits[area - 1];
    std::uint32_t* const entries = split.entries.data();
    const std::uint32_t end = split.starts[p + 1];
    const bool whole = EachUntilStopped(split.starts[p], end, [&](std::uint32_t k) {
      if (k + kFarAhead < end) fetch(entries[k + kFarAhead], entries[k + kNearAhead]);
      visit(AreaNumber{area}, entries[k]);
    });
    if (!whole) return false;
  }
  return true;
}

// `last_area` (by comparable id - part.first) is the part's room for the last
// area met holding each name.
void CountHolders(std::vector<IndexParts>& splits, std::size_t p, HoldingPart& part, AreaNumber* last_area) {
  part.held.assign(part.count, 0);
  std::fill_n(last_area, part.count, AreaNumber{0});
  std::uint32_t* const held = part.held.data();
  const std::uint32_t first = part.first;
  const auto count = [first, last_area, held](AreaNumber area, std::uint32_t comparable) {
    const std::uint32_t k = comparable - first;
    if (last_area[k] == area) return;
    last_area[k] = area;
    ++held[k];
  };
  EachEntryOf(splits, p, count, [first, last_area, held](std::uint32_t far, std::uint32_t) {
    Prefetch(last_area + (far - first));
    Prefetch(held + (far - first));
  });
  std::uint32_t holdings = 0;
  for (const std::uint32_t count : part.held) holdings += HoldingsFor(count);
  part.holdings = holdings;
}

// The part's holding_starts, its holdings beginning at `first_holding`.
// Consumes the part's counts of holders and gives, in their room, each
// name's first holding: the next to fill.
UnwrittenVector<std::uint32_t> NumberHoldings(BoardSnapshot& board, const HoldingPart& part,
                                              UnwrittenVector<std::uint32_t> held,
                                              std::uint32_t first_holding) {
  std::uint32_t* const starts = board.holding_starts.data() + part.first;
  Holding* const holdings = board.holdings.data();
  std::uint32_t* const counts = held.data();
  std::uint32_t holding = first_holding;
  for (std::uint32_t k = 0, count = part.count; k < count; ++k) {
    starts[k] = holding;
    const std::uint32_t name_holdings = HoldingsFor(std::exchange(counts[k], holding));
    std::fill_n(holdings + holding, name_holdings, Holding{AreaNumber::None(), 0});
    holding += name_holdings;
  }
  return held;
}

// Each holding's count first, in `before`, which then becomes the occurrences in
// the holdings before it. Every entry of the part gets its own holding.
void FillHoldings(BoardSnapshot& board, std::vector<IndexParts>& splits, std::size_t p, HoldingPart& part) {
  const std::uint32_t* const starts = board.holding_starts.data() + part.first;
  Holding* const holdings = board.holdings.data();
  std::uint32_t* const next_holding = part.next_holding.data();
  const std::uint32_t first = part.first;
  const auto fill = [starts, holdings, next_holding, first](AreaNumber area, std::uint32_t& entry) {
    const std::uint32_t k = entry - first;
    if (starts[k] == starts[k + 1]) {
      entry = kNoHolding;
      return;
    }
    // A name's holdings are filled by ascending area: the area's own is the
    // last one filled, or a new one.
    if (next_holding[k] == starts[k] || holdings[next_holding[k] - 1].area != area)
      holdings[next_holding[k]++].area = area;
    entry = next_holding[k] - 1;
    ++holdings[entry].before;
  };
  const auto fetch = [starts, holdings, next_holding, first](std::uint32_t far, std::uint32_t near) {
    Prefetch(starts + (far - first));
    Prefetch(next_holding + (far - first));
    Prefetch(holdings + next_holding[near - first]);
  };
  if (!EachEntryOf(splits, p, fill, fetch)) return;
  for (std::uint32_t k = 0, count = part.count; k < count; ++k) {
    std::uint32_t before = 0;
    for (std::uint32_t r = starts[k], end = starts[k + 1]; r < end; ++r)
      before += std::exchange(holdings[r].before, before);
  }
}

// The entries of `index` whose comparable name another area holds too, each
// with its area's holding of the name, as FillHoldings left them in `split`.
void FindShared(const BoardSnapshot& board, const IndexParts& split, unsigned shift, IndexSnapshot& index) {
  const std::uint32_t* const starts = board.holding_starts.data();
  const NameId* const names = index.names.data();
  const std::uint32_t* const entries = split.entries.data();
  const std::size_t parts = split.starts.size() - 1;
  std::vector<std::uint32_t> next(split.starts.begin(), split.starts.end() - 1);
  index.shared.clear();
  // Room for every named entry: what is not used is never touched, and the
  // list grows by no copies.
  index.shared.reserve(index.named);
  EachUntilStopped(std::uint32_t{0}, index.Records(), [&](std::uint32_t position) {
    const NameId name = names[position];
    // An excluded name has no comparable form.
    const NameId comparable = board.Comparable(name);
    if (comparable.IsNone()) return;
    const std::uint32_t own = entries[next[PartOf(comparable.value, shift, parts)]++];
    if (own == kNoHolding) return;
    index.shared.push_back({position, name, {own}, {starts[comparable.value + 1] - 1}, false});
  });
}

// Lowers first_areas[name] to `area` for each entry of the area that has a
// later partner: its line, once the walk reaches it, stands under that area.
// Gives how many names had no first area before.
std::uint32_t NoteFirstAreas(AreaNumber area, const IndexSnapshot& index,
                             UnwrittenVector<AreaNumber>& first_areas) {
  std::uint32_t listed = 0;
  for (const SharedEntry& entry : index.shared) {
    if (entry.own_holding.Next() == entry.end_holding) continue;
    std::atomic_ref<AreaNumber> first(first_areas[entry.name.value]);
    AreaNumber known = first.load(std::memory_order_relaxed);
    while (area < known) {
      if (first.compare_exchange_weak(known, area, std::memory_order_relaxed)) {
        if (known.IsNone()) ++listed;
        break;
      }
    }
  }
  return listed;
}

void MarkListedElsewhere(AreaNumber area, IndexSnapshot& index,
                         const UnwrittenVector<AreaNumber>& first_areas) {
  for (SharedEntry& entry : index.shared) entry.listed_elsewhere = first_areas[entry.name.value] < area;
}

}  // namespace

void FinishBoard(BoardSnapshot& board, TaskTeam& team) {
  board.table_ends.clear();
  for (const IndexSnapshot& index : board.indexes) board.table_ends.push_back(index.FailsAsTable() ? 1 : 0);
  if (!board.comparable_of.empty()) board.comparable_of.resize(board.names.Size(), NameId::None());

  // Parts of a power of two ids each, so that an id's part is a shift away.
  const std::uint32_t ids = board.names.Size();
  const std::uint32_t wanted = std::clamp(ids / kLeastNamesAPart, 1u, team.Threads());
  unsigned shift = 0;
  while ((std::uint64_t{1} << shift) * wanted < ids) ++shift;
  const std::size_t parts = ids == 0 ? 1 : ((std::uint64_t{ids} - 1) >> shift) + 1;
  std::vector<IndexParts> splits(board.indexes.size());
  if (!RunUntilStopped(team, splits.size(), [&](std::size_t k, unsigned) {
        SplitIndex(board, board.indexes[k], shift, parts, splits[k]);
      }))
    return;
  std::vector<HoldingPart> counted(parts);
  for (std::size_t p = 0; p < parts; ++p) {
    HoldingPart& part = counted[p];
    part.first = static_cast<std::uint32_t>(p << shift);
    part.count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{p + 1} << shift, ids)) - part.first;
    // Taken here, filled by the part's thread.
    part.held.reserve(part.count);
  }
  // By comparable id: the last area met holding it while the holders are
  // counted. Each part fills its own ids.
  UnwrittenVector<AreaNumber> last_area_met(ids);
  if (!RunUntilStopped(team, parts, [&](std::size_t p, unsigned) {
        CountHolders(splits, p, counted[p], last_area_met.data() + counted[p].first);
      }))
    return;

  // A name held by two areas or more gets a holding each and the closing one.
  std::vector<std::uint32_t> first_holdings(parts);
  std::uint64_t holdings = 0;
  for (std::size_t p = 0; p < parts; ++p) {
    first_holdings[p] = static_cast<std::uint32_t>(holdings);
    holdings += counted[p].holdings;
  }
  if (holdings > UINT32_MAX) throw std::length_error("more holdings than their numbers hold");
  // Filled by the parts, each its own.
  board.holding_starts.resize(std::size_t{ids} + 1);
  board.holding_starts[ids] = static_cast<std::uint32_t>(holdings);
  board.holdings.resize(holdings);
  // Every part's starts before any part's holdings: a part's last name ends where
  // the next part begins.
  team.Run(parts, [&](std::size_t p, unsigned) {
    counted[p].next_holding =
        NumberHoldings(board, counted[p], std::move(counted[p].held), first_holdings[p]);
  });
  if (!RunUntilStopped(team, parts,
                       [&](std::size_t p, unsigned) { FillHoldings(board, splits, p, counted[p]); }))
    return;

  const auto each_index = [&](auto step) {
    return RunUntilStopped(team, board.indexes.size(), [&](std::size_t k, unsigned) {
      if (board.indexes[k].loaded) step(AreaNumber{static_cast<std::uint32_t>(k + 1)}, board.indexes[k]);
    });
  };
  if (!each_index([&](AreaNumber area, IndexSnapshot& index) {
        FindShared(board, splits[area.value - 1], shift, index);
        splits[area.value - 1] = {};
      }))
    return;
  // By stored name, in the room of last_area_met: the first area whose walk
  // lists it (none when no walk does). Each part fills its own ids.
  UnwrittenVector<AreaNumber> first_areas = std::move(last_area_met);
  team.Run(parts, [&](std::size_t p, unsigned) {
    std::fill_n(first_areas.begin() + counted[p].first, counted[p].count, AreaNumber::None());
  });
  std::atomic<std::uint64_t> listed{0};
  each_index([&](AreaNumber area, IndexSnapshot& index) {
    listed.fetch_add(NoteFirstAreas(area, index, first_areas), std::memory_order_relaxed);
  });
  board.listed_names = listed;
  each_index([&](AreaNumber area, IndexSnapshot& index) { MarkListedElsewhere(area, index, first_areas); });
}

void FinishBoard(BoardSnapshot& board) {
  TaskTeam alone(1);
  FinishBoard(board, alone);
}

}  // namespace qb
