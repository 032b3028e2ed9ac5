// The counting half of a scan: which of the scanned area's entries is queued
// for which partner, how many matches one step adds to the list, and when a
// line is full. The screen's half is screen_replay.h; area_scan.h shows both
// at work.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scan/board_snapshot.h"

namespace qb {

struct DupeList;

inline constexpr std::uint32_t kNoEntry = UINT32_MAX;
inline constexpr std::uint32_t kNoHolding = UINT32_MAX;

// A shared entry of the scanned area that some partner holds too.
struct ScanEntry {
  std::uint32_t position;       // in the scanned area's index
  std::uint32_t name;           // the stored name's id
  std::uint32_t own_holding;    // the scanned area's holding of its comparable name
  std::uint32_t first_partner;  // the holding of its first partner
  std::uint32_t end_holding;    // the name's closing holding
  bool listed_elsewhere;        // its matches change nothing, not even the tally
  std::uint32_t line;           // its list line once its first match is entered, else kNotCounted
  // While it is queued: the holding of the partner whose matches come next,
  // and the entry queued for that partner before it.
  std::uint32_t next_holding;
  std::uint32_t queued_before;
};

// The entries of the scan under way, each queued for the partner whose
// matches it enters next. The room is kept from scan to scan.
class MatchQueues {
 public:
  explicit MatchQueues(const BoardSnapshot& board);

  // The entries of area `area` that a partner holds too; every one not
  // listed elsewhere is queued for its first partner. With /S
  // (`single_area`) the partners are every other area, else the later ones.
  void BeginScan(std::uint32_t area, bool single_area);
  std::span<const ScanEntry> Entries() const { return entries_; }

  // The lowest partner that has entries queued, or kNoArea.
  std::uint32_t NextPartner() const { return waiting_.empty() ? kNoArea : waiting_.front(); }
  // The entries queued for `partner`, in index order; they leave its queue.
  const std::vector<std::uint32_t>& TakeQueued(std::uint32_t partner);
  // Enters the matches of entry `index` with `partner`, its next one, in the
  // list as one step. The entry is queued for its next partner while its
  // line takes fields, or always while the JSON and CSV forms keep every
  // match's area.
  void EnterMatches(DupeList& list, std::uint32_t index, std::uint32_t partner);

 private:
  void Queue(std::uint32_t index, std::uint32_t holding);
  // The first partner's holding at or after `holding`, or kNoHolding.
  std::uint32_t PartnerFrom(const ScanEntry& entry, std::uint32_t holding) const;

  const BoardSnapshot& board_;
  std::uint32_t area_ = 0;
  std::vector<ScanEntry> entries_;
  std::vector<std::uint32_t> queue_heads_;  // by partner area: the entry queued last, or kNoEntry
  std::vector<std::uint32_t> waiting_;      // a min-heap of the partners with entries queued
  std::vector<std::uint32_t> taken_;        // the entries of the pairing under way
};

}  // namespace qb
