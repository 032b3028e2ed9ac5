// The key polls a scan makes, in the loop's order. The loop polls after every
// entry of every pairing; between two steps the polls differ only in the
// current entry, which is shown whenever a poll shows anyway, so of a
// pairing's polls the walk makes only the last before each of its steps (the
// one after the entry before it: PollBeforeStep, match_counting.h, as a step
// of the own index's first entry has none) and the one after its last entry.
// A pairing without steps polls that one alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "walk/match_counting.h"
#include "walk/scan_partners.h"

namespace qb {

// A key poll: where it comes in the loop, and how many of the scan's steps
// come before it.
struct ScanPoll {
  LoopPoint point;
  std::size_t steps_before = 0;
  bool operator==(const ScanPoll&) const = default;
};

// The polls of the pairings with `partners` of a scan whose own index holds
// `records` entries, `steps` being those pairings' steps and `extra_polls`
// PollsBeyondOneAPairing(steps). Over an empty own index there are none: the
// loop polls after each entry, and its pairings have none. The walk asks for
// a scan's polls in ascending order, so each pairing's polls are built once,
// when it first asks for one of them.
class ScanPolls {
 public:
  ScanPolls(const ScanPartners& partners, std::uint32_t records, std::span<const CountedStep> steps,
            std::uint64_t extra_polls)
      : partners_(partners), records_(records), steps_(steps), next_partner_(partners.first) {
    // One a pairing, and those beyond one.
    if (records != 0) count_ = partners.Count() + extra_polls;
  }

  // All of them.
  std::uint64_t Count() const { return count_; }
  // Poll `n` (from 0, below Count()); `n` never less than the one asked before.
  const ScanPoll& At(std::uint64_t n);

 private:
  void BuildNextPairing();

  ScanPartners partners_;
  std::uint32_t records_;
  std::span<const CountedStep> steps_;
  std::uint64_t count_ = 0;
  std::size_t next_partner_;         // areas_in_use[next_partner_, partners_.end) have no polls built yet
  std::size_t next_step_ = 0;        // steps_[next_step_] is the first of the pairings not built
  std::vector<ScanPoll> pairing_;    // the polls of the pairing built last
  std::uint64_t pairing_first_ = 0;  // the number of pairing_[0] among all polls
};

}  // namespace qb
