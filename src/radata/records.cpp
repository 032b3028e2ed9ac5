#include "radata/records.h"

#include <algorithm>

namespace qb {

namespace {

// The length-prefixed text at `offset`: a length byte, then that many bytes,
// but never more than the record holds after the length byte.
std::string_view LengthPrefixedView(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size()) return {};
  const std::size_t room = bytes.size() - offset - 1;
  const std::size_t length = std::min<std::size_t>(bytes[offset], room);
  return {reinterpret_cast<const char*>(bytes.data() + offset + 1), length};
}

}  // namespace

ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t> bytes) {
  return ConfigRecord{std::string(
      LengthPrefixedView(bytes.first(std::min(bytes.size(), kConfigRecordSize)), kConfigFileDbOffset))};
}

void PutLengthPrefixed(std::span<std::uint8_t> record, std::size_t offset, std::uint8_t length,
                       std::string_view text) {
  record[offset] = length;
  const std::size_t room = record.size() - offset - 1;
  std::copy_n(text.begin(), std::min(room, text.size()),
              record.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

}  // namespace qb
