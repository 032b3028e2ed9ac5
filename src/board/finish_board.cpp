// FinishBoard: which areas hold each comparable name, as holdings by ascending
// area, and which entries of each index can match at all, each with its own
// holding and whether an earlier area lists its name.
//
// Two passes over the entries, in area order: the first counts the areas that
// hold each comparable id (CountHolders); the names two areas hold or more
// are then numbered as shared names and given the room of their holdings
// (NumberSharedNames); the second gives each entry of a shared name its
// area's holding (HoldingTaker) and makes it a shared entry of its index. On a
// team the ids are cut into parts, each counted and filled by one thread, so
// that a name is only ever touched by one: each index's entries are first
// sorted out by part (SplitIndex), and the shared entries are made once every
// part has filled its holdings (FindShared). On one thread there is one part,
// and the second pass makes the shared entries as it goes.
//
// The passes wait on memory for most of their time, so each is told of the
// entries it will meet a few steps ahead, to fetch what they need. The loops
// read the arrays through plain pointers held in locals: through the structs
// the compiler reads them again after every store, and the passes wait on
// memory again. Each array keeps one meaning; where a pass needs the room of
// the one before, it takes it over under a type of its own (Retyping), which
// spares the fresh pages.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "board/board_snapshot.h"
#include "board/until_stopped.h"
#include "platform/prefetch.h"
#include "platform/room_array.h"
#include "platform/signals.h"
#include "platform/tasks.h"

namespace qb {

namespace {

// So many names at least make a part worth a thread of its own.
constexpr std::uint32_t kLeastNamesAPart = 4096;

// While the holders are counted, by comparable id: the last area met holding
// the name and how many areas hold it.
struct HolderCount {
  AreaNumber last_area;
  std::uint32_t areas;
};

// Once they are counted, in the same room: the name's number among the shared
// ones and its first holding, or none for a name fewer than two areas hold.
struct Sharing {
  SharedNameIndex name;
  HoldingIndex first_holding;
};
// Each comparable id's Sharing, in the room of its HolderCount.
using SharingArray = RoomArray<Sharing, HolderCount>;

// While the holdings are filled, by shared name: the holding the next area
// takes, the area of the one before it, and the name's occurrences met so far.
struct FillCursor {
  HoldingIndex next;
  AreaNumber last_area;
  std::uint32_t met;
};

// The comparable ids [first, first + count), counted and filled by one thread.
struct Part {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint32_t shared_names = 0;  // its ids that two areas hold or more
  std::uint64_t holdings = 0;      // theirs, the closing ones too
  SharedNameIndex first_shared{0};
  HoldingIndex first_holding{0};
  // By area - 1, on a team: 1 when a shared name of the part stands twice in
  // the area.
  std::vector<std::uint8_t> repeats;
};

// The arrays the passes share.
struct Finishing {
  BoardSnapshot& board;
  std::vector<Part> parts;
  unsigned shift = 0;  // an id's part is the id shifted right by it
  UnwrittenVector<FillCursor> cursors;
};

// f(area, position, comparable) for each named entry of each index, by area
// and then position, and fetch(comparable) for the entry kAhead positions on;
// false when it stopped at StopRequested().
constexpr std::uint32_t kAhead = 16;
template <typename Each, typename Fetch>
bool EachNamedEntry(const BoardSnapshot& board, Each each, Fetch fetch) {
  for (std::uint32_t area = 1; area <= board.indexes.size(); ++area) {
    const IndexSnapshot& index = board.Index(AreaNumber{area});
    const NameId* const names = index.names.data();
    const std::uint32_t records = index.Records();
    const bool whole = EachUntilStopped(std::uint32_t{0}, records, [&](std::uint32_t position) {
      if (position + kAhead < records)
        if (const NameId ahead = board.Comparable(names[position + kAhead]); !ahead.IsNone()) fetch(ahead);
      if (const NameId comparable = board.Comparable(names[position]); !comparable.IsNone())
        each(AreaNumber{area}, position, comparable);
    });
    if (!whole) return false;
  }
  return true;
}

// On a team: one index's named entries by the part their comparable id falls
// in, each part's in index order at [starts[p], starts[p + 1]), so that a
// part goes through the board at the cost of its own entries.
struct IndexParts {
  RoomArray<NameId> comparables;
  std::vector<std::uint32_t> starts;
};

// Once a part has filled its holdings, in the room of an index's comparables:
// each entry's own holding, none for a name no other area holds.
using OwnHoldings = RoomArray<HoldingIndex, NameId>;

// Stops early, the split unfinished, at StopRequested().
void SplitIndex(const BoardSnapshot& board, const IndexSnapshot& index, unsigned shift, std::size_t parts,
                IndexParts& split) {
  split.starts.assign(parts + 1, 0);
  // f(comparable) for each named entry, in index order.
  const auto each_named = [&](auto f) {
    return EachUntilStopped(std::uint32_t{0}, index.Records(), [&](std::uint32_t position) {
      if (const NameId comparable = board.Comparable(index.names[position]); !comparable.IsNone())
        f(comparable);
    });
  };
  if (!each_named([&](NameId comparable) { ++split.starts[(comparable.value >> shift) + 1]; })) return;
  for (std::size_t p = 0; p < parts; ++p) split.starts[p + 1] += split.starts[p];
  std::vector<std::uint32_t> next(split.starts.begin(), split.starts.end() - 1);
  split.comparables = RoomArray<NameId>(split.starts[parts]);
  each_named(
      [&](NameId comparable) { split.comparables.Set(next[comparable.value >> shift]++, comparable); });
}

// f(area, k, comparable) for entry k of each index's part `p`, by area and
// then position, and fetch(far, near) for those kFarAhead and kNearAhead
// entries on; false when it stopped at StopRequested(). The comparable id of
// entry k of area - 1 `i` is comparable_at(i, k).
constexpr std::uint32_t kFarAhead = 16, kNearAhead = 8;
template <typename ComparableAt, typename Each, typename Fetch>
bool EachEntryOfPart(const std::vector<IndexParts>& splits, std::size_t p, ComparableAt comparable_at,
                     Each each, Fetch fetch) {
  for (std::uint32_t area = 1; area <= splits.size(); ++area) {
    const std::size_t i = area - 1;
    const std::uint32_t end = splits[i].starts[p + 1];
    const bool whole = EachUntilStopped(splits[i].starts[p], end, [&](std::uint32_t k) {
      if (k + kFarAhead < end) fetch(comparable_at(i, k + kFarAhead), comparable_at(i, k + kNearAhead));
      each(AreaNumber{area}, k, comparable_at(i, k));
    });
    if (!whole) return false;
  }
  return true;
}

// Adds up the part's shared names and holdings, once its holders are counted.
void AddUpPart(const RoomArray<HolderCount>& counts, Part& part) {
  for (std::uint32_t k = part.first, end = part.first + part.count; k < end; ++k) {
    const std::uint32_t areas = counts[k].areas;
    if (areas < 2) continue;
    ++part.shared_names;
    part.holdings += areas + 1;
  }
}

// Counts the areas holding each id of part `p`, its entries met by
// each_entry(count, fetch) (EachNamedEntry or EachEntryOfPart).
template <typename EachEntry>
bool CountHolders(Part& part, RoomArray<HolderCount>& counts, EachEntry each_entry) {
  for (std::uint32_t k = part.first, end = part.first + part.count; k < end; ++k)
    counts.Set(k, {AreaNumber::None(), 0});
  const auto count = [&counts](AreaNumber area, NameId comparable) {
    const HolderCount held = counts[comparable.value];
    if (held.last_area != area) counts.Set(comparable.value, {area, held.areas + 1});
  };
  if (!each_entry(count, [&counts](NameId ahead) { Prefetch(counts.Address(ahead.value)); })) return false;
  AddUpPart(counts, part);
  return true;
}

// Consumes the part's counts of holders, giving each shared name of the part
// its number, its holdings' room and its cursor.
void NumberSharedNames(Finishing& finishing, const Part& part, Retyping<Sharing, HolderCount>& sharing) {
  HoldingIndex* const starts = finishing.board.holding_starts.data();
  FillCursor* const cursors = finishing.cursors.data();
  SharedNameIndex name = part.first_shared;
  HoldingIndex holding = part.first_holding;
  for (std::uint32_t k = part.first, end = part.first + part.count; k < end; ++k) {
    const std::uint32_t areas = sharing.Old(k).areas;
    if (areas < 2) {
      sharing.Set(k, {SharedNameIndex::None(), HoldingIndex::None()});
      continue;
    }
    sharing.Set(k, {name, holding});
    starts[name.value] = holding;
    cursors[name.value] = {holding, AreaNumber::None(), 0};
    holding = {holding.value + areas + 1};
    name = name.Next();
  }
}

// The holding of `area` for an entry of `comparable`, the areas coming in
// ascending order: the area's own is the last one filled, or a new one. None
// when fewer than two areas hold the name. `repeated` is set when the area
// holds the name in an earlier entry too.
struct Taken {
  HoldingIndex own;
  Sharing sharing;
};
class HoldingTaker {
 public:
  HoldingTaker(Finishing& finishing, const SharingArray& sharing)
      : sharing_(sharing), cursors_(finishing.cursors.data()), holdings_(finishing.board.holdings.data()) {}

  Taken Take(AreaNumber area, NameId comparable, bool& repeated) const {
    const Sharing sharing = sharing_[comparable.value];
    if (sharing.name.IsNone()) return {HoldingIndex::None(), sharing};
    FillCursor& cursor = cursors_[sharing.name.value];
    if (cursor.last_area != area) {
      holdings_[cursor.next.value] = {area, cursor.met};
      cursor.last_area = area;
      cursor.next = cursor.next.Next();
    } else {
      repeated = true;
    }
    ++cursor.met;
    return {{cursor.next.value - 1}, sharing};
  }
  // For the entry to come kFarAhead and kNearAhead steps on.
  void FetchFar(NameId comparable) const { Prefetch(sharing_.Address(comparable.value)); }
  void FetchNear(NameId comparable) const {
    const SharedNameIndex name = sharing_[comparable.value].name;
    if (!name.IsNone()) Prefetch(cursors_ + name.value);
  }

 private:
  const SharingArray& sharing_;
  FillCursor* const cursors_;
  Holding* const holdings_;
};

// Each shared name's closing holding, once all its occurrences are met.
void CloseHoldings(Finishing& finishing, const Part& part) {
  const FillCursor* const cursors = finishing.cursors.data();
  Holding* const holdings = finishing.board.holdings.data();
  for (std::uint32_t name = part.first_shared.value, end = name + part.shared_names; name < end; ++name)
    holdings[cursors[name].next.value] = {AreaNumber::None(), cursors[name].met};
}

SharedEntry MakeShared(std::uint32_t position, NameId name, const Taken& taken) {
  // Where a name is its own comparable form, the first area that holds it
  // lists it; MarkListedElsewhere tells it otherwise.
  return {position, name, taken.own, taken.sharing.name, taken.own != taken.sharing.first_holding};
}

// On one thread: every entry takes its holding, and each index its shared
// entries, in one pass.
bool FillAlone(Finishing& finishing, const SharingArray& sharing) {
  BoardSnapshot& board = finishing.board;
  const HoldingTaker taker(finishing, sharing);
  std::vector<SharedEntry> made;
  for (std::uint32_t area = 1; area <= board.indexes.size(); ++area) {
    IndexSnapshot& index = board.indexes[area - 1];
    const NameId* const names = index.names.data();
    const std::uint32_t records = index.Records();
    // Made in room kept from index to index, then copied to room of their own
    // size, so that the pages of room unused are never taken.
    made.clear();
    made.reserve(index.named);
    bool repeated = false;
    const bool whole = EachUntilStopped(std::uint32_t{0}, records, [&](std::uint32_t position) {
      if (position + kFarAhead < records)
        if (const NameId far = board.Comparable(names[position + kFarAhead]); !far.IsNone())
          taker.FetchFar(far);
      if (position + kNearAhead < records)
        if (const NameId near = board.Comparable(names[position + kNearAhead]); !near.IsNone())
          taker.FetchNear(near);

      const NameId comparable = board.Comparable(names[position]);
      if (comparable.IsNone()) return;
      const Taken taken = taker.Take(AreaNumber{area}, comparable, repeated);
      if (!taken.own.IsNone()) made.push_back(MakeShared(position, names[position], taken));
    });
    if (!whole) return false;
    index.shared.assign(made.begin(), made.end());
    index.repeats_shared_name = repeated;
  }
  CloseHoldings(finishing, finishing.parts[0]);
  return true;
}

// On a team: the entries of part `p` take their holdings, which replace their
// comparable ids in the split (`own`, by area - 1).
bool FillPart(Finishing& finishing, const SharingArray& sharing, const std::vector<IndexParts>& splits,
              std::vector<Retyping<HoldingIndex, NameId>>& own, std::size_t p) {
  Part& part = finishing.parts[p];
  part.repeats.assign(splits.size(), 0);
  const HoldingTaker taker(finishing, sharing);
  const auto take = [&](AreaNumber area, std::uint32_t k, NameId comparable) {
    bool repeated = false;
    own[area.value - 1].Set(k, taker.Take(area, comparable, repeated).own);
    if (repeated) part.repeats[area.value - 1] = 1;
  };
  const auto fetch = [&](NameId far, NameId near) {
    taker.FetchFar(far);
    taker.FetchNear(near);
  };
  const auto comparable_at = [&own](std::size_t i, std::uint32_t k) { return own[i].Old(k); };
  if (!EachEntryOfPart(splits, p, comparable_at, take, fetch)) return false;
  CloseHoldings(finishing, part);
  return true;
}

// On a team: the entries of `index` whose name another area holds too, in
// index order, each with its area's holding of the name as FillPart left it;
// made in `made`, the thread's room, as FillAlone makes them.
void FindShared(const Finishing& finishing, const SharingArray& sharing, const OwnHoldings& own,
                const std::vector<std::uint32_t>& starts, AreaNumber area, std::vector<SharedEntry>& made,
                IndexSnapshot& index) {
  const BoardSnapshot& board = finishing.board;
  const NameId* const names = index.names.data();
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  made.clear();
  made.reserve(index.named);
  const std::uint32_t records = index.Records();
  EachUntilStopped(std::uint32_t{0}, records, [&](std::uint32_t position) {
    if (position + kFarAhead < records)
      if (const NameId far = board.Comparable(names[position + kFarAhead]); !far.IsNone())
        Prefetch(sharing.Address(far.value));
    const NameId comparable = board.Comparable(names[position]);
    if (comparable.IsNone()) return;
    const HoldingIndex holding = own[next[comparable.value >> finishing.shift]++];
    if (holding.IsNone()) return;
    made.push_back(MakeShared(position, names[position], {holding, sharing[comparable.value]}));
  });
  index.shared.assign(made.begin(), made.end());
  index.repeats_shared_name =
      std::any_of(finishing.parts.begin(), finishing.parts.end(),
                  [&](const Part& part) { return part.repeats[area.value - 1] != 0; });
}

// Lowers first_areas[name] to `area` for each entry of the area that has a
// later partner: its line, once the walk reaches it, stands under that area.
// Gives how many names had no first area before.
std::uint32_t NoteFirstAreas(const BoardSnapshot& board, AreaNumber area, const IndexSnapshot& index,
                             UnwrittenVector<AreaNumber>& first_areas) {
  std::uint32_t listed = 0;
  for (const SharedEntry& entry : index.shared) {
    if (entry.own_holding.Next() == board.ClosingHolding(entry.SharedName())) continue;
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
  for (SharedEntry& entry : index.shared) entry.SetListedElsewhere(first_areas[entry.name.value] < area);
}

// With comparable forms, several stored names share a comparable one: each
// is listed under the first area whose walk lists it.
void FindListedNames(BoardSnapshot& board, TaskTeam& team, const std::vector<Part>& parts) {
  const auto each_index = [&](auto step) {
    return RunUntilStopped(team, board.indexes.size(), [&](std::size_t k, unsigned) {
      if (board.indexes[k].loaded) step(AreaNumber{static_cast<std::uint32_t>(k + 1)}, board.indexes[k]);
    });
  };
  // By stored name: the first area whose walk lists it (none when no walk
  // does). Each part fills its own ids.
  UnwrittenVector<AreaNumber> first_areas(board.names.Size());
  team.Run(parts.size(), [&](std::size_t p, unsigned) {
    std::fill_n(first_areas.begin() + parts[p].first, parts[p].count, AreaNumber::None());
  });
  std::atomic<std::uint64_t> listed{0};
  if (!each_index([&](AreaNumber area, IndexSnapshot& index) {
        listed.fetch_add(NoteFirstAreas(board, area, index, first_areas), std::memory_order_relaxed);
      }))
    return;
  board.listed_names = listed;
  each_index([&](AreaNumber area, IndexSnapshot& index) { MarkListedElsewhere(area, index, first_areas); });
}

// Parts of a power of two ids each, so that an id's part is a shift away;
// one part on one thread.
void MakeParts(Finishing& finishing, std::uint32_t ids, unsigned threads) {
  const std::uint32_t wanted = std::clamp(ids / kLeastNamesAPart, 1u, threads);
  while ((std::uint64_t{1} << finishing.shift) * wanted < ids) ++finishing.shift;
  const std::size_t parts = ids == 0 ? 1 : ((std::uint64_t{ids} - 1) >> finishing.shift) + 1;
  finishing.parts.resize(parts);
  for (std::size_t p = 0; p < parts; ++p) {
    Part& part = finishing.parts[p];
    part.first = static_cast<std::uint32_t>(p << finishing.shift);
    part.count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{p + 1} << finishing.shift, ids)) -
        part.first;
  }
}

// Numbers the parts' shared names and holdings one after another, and makes
// the room of the holdings.
void PlaceHoldings(Finishing& finishing) {
  std::uint64_t shared_names = 0, holdings = 0;
  for (Part& part : finishing.parts) {
    part.first_shared = {static_cast<std::uint32_t>(shared_names)};
    part.first_holding = {static_cast<std::uint32_t>(holdings)};
    shared_names += part.shared_names;
    holdings += part.holdings;
  }
  if (holdings > UINT32_MAX) throw std::length_error("more holdings than their numbers hold");
  BoardSnapshot& board = finishing.board;
  // Filled by the parts, each its own.
  board.holding_starts.resize(shared_names + 1);
  board.holding_starts[shared_names] = {static_cast<std::uint32_t>(holdings)};
  board.holdings.resize(holdings);
  finishing.cursors.resize(shared_names);
}

// One thread, one part: no split.
bool FinishAlone(Finishing& finishing) {
  BoardSnapshot& board = finishing.board;
  Part& part = finishing.parts[0];
  RoomArray<HolderCount> counts(part.count);
  if (!CountHolders(part, counts, [&](auto count, auto fetch) {
        return EachNamedEntry(
            board, [&](AreaNumber area, std::uint32_t, NameId comparable) { count(area, comparable); },
            fetch);
      }))
    return false;
  PlaceHoldings(finishing);
  Retyping<Sharing, HolderCount> numbering(std::move(counts));
  NumberSharedNames(finishing, part, numbering);
  const SharingArray sharing = std::move(numbering).Done();
  return FillAlone(finishing, sharing);
}

bool FinishOnTeam(Finishing& finishing, TaskTeam& team) {
  BoardSnapshot& board = finishing.board;
  std::vector<Part>& parts = finishing.parts;
  std::vector<IndexParts> splits(board.indexes.size());
  if (!RunUntilStopped(team, splits.size(), [&](std::size_t k, unsigned) {
        SplitIndex(board, board.indexes[k], finishing.shift, parts.size(), splits[k]);
      }))
    return false;
  RoomArray<HolderCount> counts(board.names.Size());
  if (!RunUntilStopped(team, parts.size(), [&](std::size_t p, unsigned) {
        CountHolders(parts[p], counts, [&](auto count, auto fetch) {
          return EachEntryOfPart(
              splits, p, [&](std::size_t i, std::uint32_t k) { return splits[i].comparables[k]; },
              [&](AreaNumber area, std::uint32_t, NameId comparable) { count(area, comparable); },
              [&](NameId far, NameId) { fetch(far); });
        });
      }))
    return false;
  PlaceHoldings(finishing);
  Retyping<Sharing, HolderCount> numbering(std::move(counts));
  team.Run(parts.size(), [&](std::size_t p, unsigned) { NumberSharedNames(finishing, parts[p], numbering); });
  const SharingArray sharing = std::move(numbering).Done();

  std::vector<Retyping<HoldingIndex, NameId>> filling;
  filling.reserve(splits.size());
  for (IndexParts& split : splits) filling.emplace_back(std::move(split.comparables));
  if (!RunUntilStopped(team, parts.size(),
                       [&](std::size_t p, unsigned) { FillPart(finishing, sharing, splits, filling, p); }))
    return false;
  std::vector<std::vector<SharedEntry>> made(team.Threads());
  return RunUntilStopped(team, board.indexes.size(), [&](std::size_t k, unsigned worker) {
    IndexSnapshot& index = board.indexes[k];
    if (!index.loaded) return;
    const OwnHoldings own = std::move(filling[k]).Done();
    FindShared(finishing, sharing, own, splits[k].starts, AreaNumber{static_cast<std::uint32_t>(k + 1)},
               made[worker], index);
  });
}

}  // namespace

void FinishBoard(BoardSnapshot& board, TaskTeam& team) {
  board.table_ends.clear();
  for (const IndexSnapshot& index : board.indexes) board.table_ends.push_back(index.FailsAsTable() ? 1 : 0);
  if (!board.comparable_of.empty()) board.comparable_of.resize(board.names.Size(), NameId::None());

  Finishing finishing{board, {}, 0, {}};
  MakeParts(finishing, board.names.Size(), team.Threads());
  if (!(finishing.parts.size() == 1 ? FinishAlone(finishing) : FinishOnTeam(finishing, team))) return;
  // A name that is its own comparable form is listed once if it is shared.
  if (board.comparable_of.empty())
    board.listed_names = board.holding_starts.size() - 1;
  else
    FindListedNames(board, team, finishing.parts);
}

void FinishBoard(BoardSnapshot& board) {
  TaskTeam alone(1);
  FinishBoard(board, alone);
}

}  // namespace qb
