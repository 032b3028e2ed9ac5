// Record-by-record decoders of the area and index layouts, written from the
// layouts apart from the program's readers (which walk runs of records): the
// oracle that the readers' tests and the fuzz reference compare with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "radata/records.h"

namespace qb::testing {

struct DecodedRecord {
  std::string Name;  // empty: an unused slot, or an empty entry
};

// The length byte at `offset`, then that many bytes, but never more than a
// record of `size` bytes (or the bytes given, if fewer) holds after it.
inline DecodedRecord DecodeNameAt(std::span<const std::uint8_t> bytes, std::size_t size, std::size_t offset) {
  bytes = bytes.first(std::min(bytes.size(), size));
  if (offset >= bytes.size()) return {};
  const std::size_t length = std::min<std::size_t>(bytes[offset], bytes.size() - offset - 1);
  return {std::string(reinterpret_cast<const char*>(bytes.data() + offset + 1), length)};
}

inline DecodedRecord DecodeAreaRecord(std::span<const std::uint8_t> bytes) {
  return DecodeNameAt(bytes, kAreaRecordSize, kAreaNameOffset);
}

inline DecodedRecord DecodeIndexRecord(std::span<const std::uint8_t> bytes) {
  return DecodeNameAt(bytes, kIndexRecordSize, kIndexNameOffset);
}

}  // namespace qb::testing
