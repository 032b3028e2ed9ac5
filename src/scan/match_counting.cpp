#include "scan/match_counting.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "dupelist/dupe_list.h"
#include "dupelist/list_line.h"

namespace qb {

namespace {

constexpr std::uint32_t kNoEntry = UINT32_MAX;

// The first partner's holding at or after `holding`, or kNoHolding.
std::uint32_t PartnerFrom(const ScanEntry& entry, std::uint32_t holding) {
  if (holding == entry.own_holding) ++holding;
  return holding < entry.end_holding ? holding : kNoHolding;
}

void Queue(const BoardSnapshot& board, CountingRoom& room, std::uint32_t entry, std::uint32_t holding) {
  if (holding == kNoHolding) return;
  const std::uint32_t partner = board.holdings[holding].area;
  room.queued[entry].next_holding = holding;
  room.queued[entry].queued_before = room.queue_heads[partner];
  if (room.queue_heads[partner] == kNoEntry) {
    room.waiting.push_back(partner);
    std::push_heap(room.waiting.begin(), room.waiting.end(), std::greater<>());
  }
  room.queue_heads[partner] = entry;
}

// The entries queued for the lowest partner, in index order; they leave its queue.
std::uint32_t TakeQueued(CountingRoom& room) {
  std::pop_heap(room.waiting.begin(), room.waiting.end(), std::greater<>());
  const std::uint32_t partner = room.waiting.back();
  room.waiting.pop_back();
  room.taken.clear();
  for (std::uint32_t entry = std::exchange(room.queue_heads[partner], kNoEntry); entry != kNoEntry;
       entry = room.queued[entry].queued_before)
    room.taken.push_back(entry);
  std::sort(room.taken.begin(), room.taken.end());
  return partner;
}

// Entries of one stored name share their line: each entry's line among the
// area's new lines, numbered by first entry.
void NumberLines(const std::vector<ScanEntry>& entries, CountingRoom& room) {
  room.names.clear();
  for (std::uint32_t k = 0; k < entries.size(); ++k)
    room.names.push_back(std::uint64_t{entries[k].name} << 32 | k);
  std::sort(room.names.begin(), room.names.end());
  std::uint32_t first = kNoEntry;
  for (std::size_t k = 0; k < room.names.size(); ++k) {
    const auto entry = static_cast<std::uint32_t>(room.names[k]);
    if (k == 0 || room.names[k] >> 32 != room.names[k - 1] >> 32) first = entry;
    room.queued[entry].line = first;
  }
  room.widths.assign(entries.size(), 0);
}

}  // namespace

CountingRoom::CountingRoom(const BoardSnapshot& board) : queue_heads(board.area_names.size() + 1, kNoEntry) {}

void CountArea(const BoardSnapshot& board, std::uint32_t area, bool single_area, bool every_match,
               CountingRoom& room, AreaCount& count) {
  count.entries.clear();
  count.steps.clear();
  for (const SharedEntry& shared : board.Index(area).shared) {
    // With /S every holding but the own one is a partner's; else the later ones.
    const std::uint32_t from =
        single_area ? board.holding_starts[board.Comparable(shared.name)] : shared.own_holding + 1;
    ScanEntry entry{shared.position, shared.name,        shared.own_holding,
                    kNoHolding,      shared.end_holding, !single_area && shared.listed_elsewhere};
    entry.first_partner = PartnerFrom(entry, from);
    // Held by earlier areas only: no partner holds it.
    if (entry.first_partner != kNoHolding) count.entries.push_back(entry);
  }
  room.queued.resize(count.entries.size());
  NumberLines(count.entries, room);
  for (std::uint32_t k = 0; k < count.entries.size(); ++k)
    if (!count.entries[k].listed_elsewhere) Queue(board, room, k, count.entries[k].first_partner);

  while (!room.waiting.empty()) {
    const std::uint32_t partner = TakeQueued(room);
    for (const std::uint32_t k : room.taken) {
      const ScanEntry& entry = count.entries[k];
      CountingRoom::Queued& queued = room.queued[k];
      const std::uint32_t matches =
          board.holdings[queued.next_holding + 1].before - board.holdings[queued.next_holding].before;
      count.steps.push_back({partner, k, entry.position, matches});
      // The line's first match makes it; every match after that takes a
      // field while one fits whole.
      std::uint32_t& width = room.widths[queued.line];
      std::uint64_t more = matches;
      if (width == 0) {
        width = NewLineWidth(board.names.Name(entry.name), area, partner);
        --more;
      }
      width += static_cast<std::uint32_t>(FieldsThatFit(width, partner, more)) * FieldWidth(partner);
      if (every_match || FieldsThatFit(width, partner, 1) == 1)
        Queue(board, room, k, PartnerFrom(entry, queued.next_holding + 1));
    }
  }
}

}  // namespace qb
