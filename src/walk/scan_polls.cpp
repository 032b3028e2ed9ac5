#include "walk/scan_polls.h"

#include <algorithm>

namespace qb {

ScanPolls::ScanPolls(std::span<const AreaNumber> partners, AreaNumber single, std::uint32_t records,
                     std::span<const CountedStep> steps, std::uint64_t extra_polls)
    : partners_(partners), single_(single), records_(records), steps_(steps) {
  // One a pairing, and those beyond one.
  count_ = partners.size() + extra_polls;
  if (!single.IsNone() && std::binary_search(partners.begin(), partners.end(), single)) --count_;
}

void ScanPolls::BuildNextPairing() {
  pairing_first_ += pairing_.size();
  pairing_.clear();
  while (partners_[next_partner_] == single_) ++next_partner_;
  const AreaNumber partner = partners_[next_partner_++];
  std::size_t step = next_step_;
  for (; step < steps_.size() && steps_[step].partner == partner; ++step)
    if (PollBeforeStep(steps_[step])) pairing_.push_back({{partner, steps_[step].position - 1}, step});
  pairing_.push_back({{partner, records_ - 1}, step});
  next_step_ = step;
}

const ScanPoll& ScanPolls::At(std::uint64_t n) {
  while (n >= pairing_first_ + pairing_.size()) BuildNextPairing();
  return pairing_[n - pairing_first_];
}

}  // namespace qb
