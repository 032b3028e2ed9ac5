#include "scan/match_counting.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "dupelist/dupe_list.h"

namespace qb {

namespace {

std::uint32_t HoldingCount(const BoardSnapshot& board, std::uint32_t holding) {
  return board.holdings[holding + 1].before - board.holdings[holding].before;
}

}  // namespace

MatchQueues::MatchQueues(const BoardSnapshot& board)
    : board_(board), queue_heads_(board.area_names.size() + 1, kNoEntry) {}

std::uint32_t MatchQueues::PartnerFrom(const ScanEntry& entry, std::uint32_t holding) const {
  if (holding == entry.own_holding) ++holding;
  return holding < entry.end_holding ? holding : kNoHolding;
}

void MatchQueues::BeginScan(std::uint32_t area, bool single_area) {
  area_ = area;
  entries_.clear();
  for (const SharedEntry& shared : board_.Index(area).shared) {
    // With /S every holding but the own one is a partner's; else the later ones.
    const std::uint32_t from =
        single_area ? board_.holding_starts[board_.Comparable(shared.name)] : shared.own_holding + 1;
    ScanEntry entry{shared.position, shared.name,        shared.own_holding,
                    kNoHolding,      shared.end_holding, !single_area && shared.listed_elsewhere,
                    kNotCounted,     kNoHolding,         kNoEntry};
    entry.first_partner = PartnerFrom(entry, from);
    // Held by earlier areas only: no partner holds it.
    if (entry.first_partner == kNoHolding) continue;
    entries_.push_back(entry);
    if (!entry.listed_elsewhere) Queue(static_cast<std::uint32_t>(entries_.size() - 1), entry.first_partner);
  }
}

void MatchQueues::Queue(std::uint32_t index, std::uint32_t holding) {
  if (holding == kNoHolding) return;
  ScanEntry& entry = entries_[index];
  const std::uint32_t partner = board_.holdings[holding].area;
  entry.next_holding = holding;
  entry.queued_before = queue_heads_[partner];
  if (queue_heads_[partner] == kNoEntry) {
    waiting_.push_back(partner);
    std::push_heap(waiting_.begin(), waiting_.end(), std::greater<>());
  }
  queue_heads_[partner] = index;
}

const std::vector<std::uint32_t>& MatchQueues::TakeQueued(std::uint32_t partner) {
  taken_.clear();
  for (std::uint32_t index = std::exchange(queue_heads_[partner], kNoEntry); index != kNoEntry;
       index = entries_[index].queued_before)
    taken_.push_back(index);
  if (!taken_.empty() && waiting_.front() == partner) {
    std::pop_heap(waiting_.begin(), waiting_.end(), std::greater<>());
    waiting_.pop_back();
  }
  std::sort(taken_.begin(), taken_.end());
  return taken_;
}

void MatchQueues::EnterMatches(DupeList& list, std::uint32_t index, std::uint32_t partner) {
  ScanEntry& entry = entries_[index];
  const std::uint32_t matches = HoldingCount(board_, entry.next_holding);
  if (entry.line == kNotCounted) {
    entry.line = RecordMatches(list, board_.names.Name(entry.name), area_, partner, matches);
    if (entry.line == kNotCounted) return;
  } else {
    RecordMatchesOnLine(list, entry.line, partner, matches);
  }
  if (LineTakes(list, entry.line, partner) || list.Machine.Enabled())
    Queue(index, PartnerFrom(entry, entry.next_holding + 1));
}

}  // namespace qb
