// The input format of fuzz_run: a sequence of chunks, each a tag byte, a
// 16-bit little-endian length and that many payload bytes, carved into the
// files of an RA installation and a switch string. The seed generator writes
// the same format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qb::fuzz {

enum class Tag : std::uint8_t {
  ConfigRaw = 0,   // CONFIG.RA as the payload
  ConfigPath = 1,  // CONFIG.RA holding the payload as its file-database path
  AreasRaw = 2,    // FILES.RA as the payload
  AreaNames = 3,   // FILES.RA of one record per NUL-separated name ("" an unused slot)
  IndexRaw = 4,    // payload[0] picks the area, the rest is its index file
  IndexNames = 5,  // payload[0] picks the area, then NUL-separated entry names
  Switches = 6,    // the command line, as one argument
  Flags = 7,       // payload[0] bit 0: index directory and files stored in lower case;
                   // bit 1: payload[1] % 64 other keys and then ESC typed at the start
};

// Bounds that keep one run well under a millisecond or so.
inline constexpr std::size_t kMaxInput = 16384;
inline constexpr std::size_t kMaxChunks = 40;
inline constexpr std::size_t kMaxAreas = 12;
inline constexpr std::size_t kMaxConfigBytes = 6400;
inline constexpr std::size_t kMaxAreaFileBytes = 168 * kMaxAreas + 167;
inline constexpr std::size_t kMaxIndexBytes = 41 * 48 + 40;
inline constexpr std::size_t kMaxSwitchBytes = 96;

struct Installation {
  bool has_config = false;
  std::string config;
  bool has_areas = false;
  std::string areas;
  std::map<std::uint32_t, std::string> indexes;  // area number -> index file bytes
  std::string switches;
  bool has_switches = false;
  bool lower_case = false;
  std::vector<int> keys;  // typed before the run starts
};

inline void AppendChunk(std::string& input, Tag tag, std::string_view payload) {
  input.push_back(static_cast<char>(tag));
  input.push_back(static_cast<char>(payload.size() & 0xFF));
  input.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
  input.append(payload);
}

inline std::string IndexPayload(std::uint32_t area, std::string_view bytes) {
  return std::string(1, static_cast<char>(area - 1)) + std::string(bytes);
}

inline std::vector<std::string> SplitOnNul(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\0') {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace qb::fuzz
