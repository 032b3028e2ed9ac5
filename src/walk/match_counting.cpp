#include "walk/match_counting.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "dupelist/dupe_list.h"
#include "dupelist/list_line.h"

namespace qb {

namespace {

// The first partner's holding at or after `holding` of a name whose own
// holding is `own` and whose closing one is `closing`, or none.
HoldingIndex PartnerFrom(HoldingIndex own, HoldingIndex closing, HoldingIndex holding) {
  if (holding == own) holding = holding.Next();
  return holding < closing ? holding : HoldingIndex::None();
}
HoldingIndex PartnerFrom(const ScanEntry& entry, HoldingIndex holding) {
  return PartnerFrom(entry.own_holding, entry.end_holding, holding);
}

void Queue(const BoardSnapshot& board, CountScratch& scratch, EntryIndex entry, HoldingIndex holding) {
  if (holding.IsNone()) return;
  const AreaNumber partner = board.holdings[holding.value].area;
  scratch.queued[entry.value].next_holding = holding;
  scratch.queued[entry.value].queued_before = scratch.queue_heads[partner.value];
  if (scratch.queue_heads[partner.value].IsNone()) scratch.waiting.Add(partner);
  scratch.queue_heads[partner.value] = entry;
}

// The entries queued for the lowest partner, in index order; they leave its queue.
AreaNumber TakeQueued(CountScratch& scratch) {
  const AreaNumber partner = scratch.waiting.TakeLowest();
  scratch.taken.clear();
  for (EntryIndex entry = std::exchange(scratch.queue_heads[partner.value], EntryIndex::None());
       !entry.IsNone(); entry = scratch.queued[entry.value].queued_before)
    scratch.taken.push_back(entry);
  std::sort(scratch.taken.begin(), scratch.taken.end());
  return partner;
}

// Entries of one stored name share their line, found by the first of them.
// In an area that holds no shared name twice, each entry is its own first.
void FindFirstsOfNames(const std::vector<ScanEntry>& entries, bool names_repeat, CountScratch& scratch) {
  scratch.line_of.assign(entries.size(), NewLineIndex::None());
  if (!names_repeat) {
    for (std::uint32_t k = 0; k < entries.size(); ++k) scratch.queued[k].first_of_name = {k};
    return;
  }
  scratch.names.clear();
  for (std::uint32_t k = 0; k < entries.size(); ++k)
    scratch.names.push_back(std::uint64_t{entries[k].name.value} << 32 | k);
  std::sort(scratch.names.begin(), scratch.names.end());
  EntryIndex first = EntryIndex::None();
  for (std::size_t k = 0; k < scratch.names.size(); ++k) {
    const EntryIndex entry{static_cast<std::uint32_t>(scratch.names[k])};
    if (k == 0 || scratch.names[k] >> 32 != scratch.names[k - 1] >> 32) first = entry;
    scratch.queued[entry.value].first_of_name = first;
  }
}

// The first of `entry`'s partners' holdings that the loop has not compared
// it with by `point`, or its closing holding when it has compared it with
// them all. It has compared it with the partners before point.partner, and
// with point.partner itself once the pairing is past the entry.
HoldingIndex HoldingReached(const Holding* holdings, const ScanEntry& entry, LoopPoint point) {
  const auto compared = [&](const Holding& holding) {
    return holding.area < point.partner || (holding.area == point.partner && entry.position <= point.entry);
  };
  const std::uint32_t end = entry.end_holding.value;
  // Past the last one at once when that has been, as at the end of a scan.
  if (compared(holdings[end - 1])) return entry.end_holding;
  // The holdings come by ascending area.
  return {static_cast<std::uint32_t>(
      std::partition_point(holdings + entry.first_partner.value, holdings + end, compared) - holdings)};
}

// The matches of `entry` with its partners' holdings before `reached`: the
// name's entries in their areas, which lie between the first partner's
// `before` and reached's, less the own area's where (with /S) its holding
// lies among them.
std::int64_t MatchesBefore(const Holding* holdings, const ScanEntry& entry, HoldingIndex reached) {
  const std::uint32_t first = entry.first_partner.value;
  const std::uint32_t own = entry.own_holding.value;
  std::int64_t matches = holdings[reached.value].before - holdings[first].before;
  if (own > first && own < reached.value) matches -= holdings[own + 1].before - holdings[own].before;
  return matches;
}

// The area of the last partner's holding before `reached`: the partner of
// `entry`'s last match by then.
AreaNumber PartnerOfLastMatch(const Holding* holdings, const ScanEntry& entry, HoldingIndex reached) {
  std::uint32_t last = reached.value - 1;
  if (last == entry.own_holding.value) --last;
  return holdings[last].area;
}

}  // namespace

std::uint64_t PollsBeyondOneAPairing(std::span<const CountedStep> steps) {
  return static_cast<std::uint64_t>(std::count_if(steps.begin(), steps.end(), PollBeforeStep));
}

LoopProgress ProgressBy(const BoardSnapshot& board, std::span<const ScanEntry> entries, LoopPoint point) {
  const Holding* const holdings = board.holdings.data();
  LoopProgress progress;
  for (const ScanEntry& entry : entries) {
    const HoldingIndex reached = HoldingReached(holdings, entry, point);
    // Not compared with its first partner yet: no match.
    if (reached <= entry.first_partner) continue;
    const std::int64_t matches = MatchesBefore(holdings, entry, reached);
    if (!entry.listed_elsewhere) progress.matches += matches;
    const LoopPoint last_match{PartnerOfLastMatch(holdings, entry, reached), entry.position};
    if (matches != 0 && last_match > progress.last_match) {
      progress.last_match = last_match;
      progress.last_counts = !entry.listed_elsewhere;
    }
  }
  return progress;
}

AreaSet::AreaSet(std::size_t areas) : bits_(areas / 64 + 1), words_(bits_.size() / 64 + 1) {}

void AreaSet::Add(AreaNumber area) {
  const std::size_t word = area.value / 64;
  bits_[word] |= std::uint64_t{1} << (area.value % 64);
  words_[word / 64] |= std::uint64_t{1} << (word % 64);
  lowest_word_ = std::min(lowest_word_, word / 64);
  ++size_;
}

AreaNumber AreaSet::TakeLowest() {
  while (words_[lowest_word_] == 0) ++lowest_word_;
  const std::size_t word =
      lowest_word_ * 64 + static_cast<std::size_t>(std::countr_zero(words_[lowest_word_]));
  const auto area =
      static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits_[word])));
  bits_[word] &= bits_[word] - 1;
  if (bits_[word] == 0) words_[lowest_word_] &= words_[lowest_word_] - 1;
  --size_;
  return {area};
}

CountScratch::CountScratch(const BoardSnapshot& board)
    : queue_heads(board.area_names.size() + 1, EntryIndex::None()), waiting(board.area_names.size() + 1) {}

void CountArea(const BoardSnapshot& board, AreaNumber area, bool single_area, bool every_match,
               CountScratch& scratch, AreaCount& count) {
  count.entries.clear();
  count.steps.clear();
  count.lines.clear();
  count.by_line.clear();
  count.matches = 0;
  count.at_end = {};
  count.partners = PartnersOf(board.areas_in_use, area, single_area);
  const IndexSnapshot& index = board.Index(area);
  for (const SharedEntry& shared : index.shared) {
    const SharedNameIndex name = shared.SharedName();
    const HoldingIndex closing = board.ClosingHolding(name);
    const HoldingIndex first_partner =
        PartnerFrom(shared.own_holding, closing, ScanPartners::FirstHoldingOf(board, shared, single_area));
    // Held by earlier areas only: no partner holds it.
    if (!first_partner.IsNone())
      count.entries.push_back({shared.position, shared.name, shared.own_holding, first_partner, closing,
                               !single_area && shared.ListedElsewhere()});
  }
  // The names of the lines to be made, fetched while the lines are numbered.
  for (const ScanEntry& entry : count.entries)
    if (!entry.listed_elsewhere) board.names.FetchStart(entry.name);
  scratch.queued.resize(count.entries.size());
  FindFirstsOfNames(count.entries, index.repeats_shared_name, scratch);
  for (std::uint32_t k = 0; k < count.entries.size(); ++k)
    if (!count.entries[k].listed_elsewhere) {
      board.names.FetchBytes(count.entries[k].name);
      Queue(board, scratch, {k}, count.entries[k].first_partner);
    }

  while (!scratch.waiting.Empty()) {
    const AreaNumber partner = TakeQueued(scratch);
    for (const EntryIndex k : scratch.taken) {
      const ScanEntry& entry = count.entries[k.value];
      CountScratch::Queued& queued = scratch.queued[k.value];
      const std::uint32_t matches = board.holdings[queued.next_holding.value + 1].before -
                                    board.holdings[queued.next_holding.value].before;
      count.steps.push_back({partner, k, entry.position, matches});
      count.matches += matches;
      // The line's first match makes it; every match after that takes a
      // field while one fits whole.
      NewLineIndex& line_of = scratch.line_of[queued.first_of_name.value];
      std::uint64_t more = matches;
      if (line_of.IsNone()) {
        line_of = {static_cast<std::uint32_t>(count.lines.size())};
        count.lines.push_back(NewListLine(board.names.Name(entry.name), area.value, partner.value));
        --more;
      }
      if (every_match) count.by_line.push_back({line_of.value, partner.value, matches});
      ListLine& line = count.lines[line_of.value];
      AddFields(line, partner.value, more);
      if (every_match || FieldsThatFit(line.width, partner.value, 1) == 1)
        Queue(board, scratch, k, PartnerFrom(entry, queued.next_holding.Next()));
    }
  }
  count.extra_polls = PollsBeyondOneAPairing(count.steps);
  if (!index.names.empty())
    count.at_end = ProgressBy(board, count.entries, EndOfPairings(count.partners, index.Records()));
}

}  // namespace qb
