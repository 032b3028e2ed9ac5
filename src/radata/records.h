// The three RA record layouts, read from raw bytes. Only the fields the
// program uses are decoded; a length byte that would run past its record is
// clamped to the bytes the record holds.
#pragma once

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

struct AreaRecord {
  std::string Name;  // empty: the slot is not in use
};

struct IndexRecord {
  std::string Name;  // empty: an empty entry
};

ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t> bytes);
AreaRecord DecodeAreaRecord(std::span<const std::uint8_t> bytes);
IndexRecord DecodeIndexRecord(std::span<const std::uint8_t> bytes);
// The name DecodeIndexRecord gives, as a view of `bytes`.
std::string_view IndexRecordName(std::span<const std::uint8_t> bytes);

}  // namespace qb
