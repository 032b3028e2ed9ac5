// STUB: replaced by the record decoders.
#include "radata/records.h"

namespace qb {
ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t>) { return {}; }
AreaRecord DecodeAreaRecord(std::span<const std::uint8_t>) { return {}; }
IndexRecord DecodeIndexRecord(std::span<const std::uint8_t>) { return {}; }
}  // namespace qb
