// The three RA record layouts, read from raw bytes. Only the fields the
// program uses are decoded; a length byte that would run past its record is
// clamped to the bytes the record holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qb {

inline constexpr std::size_t kConfigRecordSize = 6331;
inline constexpr std::size_t kAreaRecordSize = 168;
inline constexpr std::size_t kIndexRecordSize = 41;

inline constexpr std::size_t kConfigFileDbOffset = 3089;  // length byte of the file-database path
inline constexpr std::size_t kAreaNameOffset = 4;         // length byte of the area name
inline constexpr std::size_t kIndexNameOffset = 0;        // length byte of the file name

struct ConfigRecord {
  std::string FileDatabasePath;  // as stored (backslashes and all)
};

ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t> bytes);

// Writes a length-prefixed text at `offset` of `record`: the length byte
// `length`, then as much of `text` as the record holds after it. A length
// byte may claim more than the record holds, as in a damaged record.
void PutLengthPrefixed(std::span<std::uint8_t> record, std::size_t offset, std::uint8_t length,
                       std::string_view text);

namespace records_detail {

// The length-prefixed text at `offset` of a whole record of kSize bytes.
template <std::size_t kSize, std::size_t kOffset>
std::string_view WholeRecordText(const std::uint8_t* record) {
  static_assert(kOffset < kSize);
  const std::size_t length = std::min<std::size_t>(record[kOffset], kSize - kOffset - 1);
  return {reinterpret_cast<const char*>(record + kOffset + 1), length};
}

template <std::size_t kSize, std::size_t kOffset, typename Each>
void ForEachRecordText(std::span<const std::uint8_t> records, Each& each) {
  const std::uint8_t* record = records.data();
  for (std::size_t left = records.size() / kSize; left > 0; --left, record += kSize)
    each(WholeRecordText<kSize, kOffset>(record));
}

}  // namespace records_detail

// Calls each(name) with the name of every index record in `records`, whole
// records as the reader hands them, in order; the names are views of
// `records` (an empty name: an empty entry). Inline: the loaders intern names
// from here, the program's hottest loop.
template <typename Each>
void ForEachIndexName(std::span<const std::uint8_t> records, Each each) {
  records_detail::ForEachRecordText<kIndexRecordSize, kIndexNameOffset>(records, each);
}

// The same for area records: each(name) with the area's name (empty: the slot
// is not in use).
template <typename Each>
void ForEachAreaName(std::span<const std::uint8_t> records, Each each) {
  records_detail::ForEachRecordText<kAreaRecordSize, kAreaNameOffset>(records, each);
}

}  // namespace qb
