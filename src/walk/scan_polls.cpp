/*
 * Hands out a scan's polls by number, holding one pairing's at a time, so a returned reference
 * lasts only until the next pairing is built.
 */
#include "walk/scan_polls.h"

namespace qb {

void ScanPolls::BuildNextPairing() {
  // Must come before the clear, which loses the count of polls being dropped.
  pairing_first_ += pairing_.size();
  pairing_.clear();
  next_partner_ = partners_.PartnerFrom(next_partner_);
  const AreaNumber partner = partners_.in_use[next_partner_++];
  std::size_t step = next_step_;
  for (; step < steps_.size() && steps_[step].partner == partner; ++step)
    if (PollBeforeStep(steps_[step])) pairing_.push_back({{partner, steps_[step].position - 1}, step});
  // Zero records_ would wrap here, but Count() is then 0, so no n is valid.
  pairing_.push_back({{partner, records_ - 1}, step});
  next_step_ = step;
}

const ScanPoll& ScanPolls::At(std::uint64_t n) {
  while (n >= pairing_first_ + pairing_.size()) BuildNextPairing();
  return pairing_[n - pairing_first_];
}

}  // namespace qb
