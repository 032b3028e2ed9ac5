#include "board_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "file_helpers.h"
#include "platform/native_path.h"
#include "radata/records.h"
#include "text/text.h"

namespace qb::board {

namespace fs = std::filesystem;

namespace {

// A record of `size` bytes, all 0 but for the length-prefixed `text` at
// `offset` with the length byte `length` (a damaged record may claim more
// than it holds; only the byte's low eight bits are stored).
std::string RecordWithText(std::size_t size, std::size_t offset, std::size_t length,
                           const std::string& text) {
  std::string record(size, '\0');
  PutLengthPrefixed(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(record.data()), record.size()),
                    offset, static_cast<std::uint8_t>(length), text);
  return record;
}

// Writes one board file with its damage; returns the bytes written.
std::uint64_t WriteDamaged(const fs::path& directory, const std::string& name, std::string bytes,
                           const Damage& damage) {
  if (damage.missing) return 0;
  bytes.resize(bytes.size() - std::min(damage.cut, bytes.size()));
  bytes.append(damage.extra, '\0');
  std::string stored = name;
  if (damage.lower_case_name) std::ranges::transform(stored, stored.begin(), LowerAscii);
  WriteFile((directory / stored).string(), bytes);
  return bytes.size();
}

// Where on this host the index directory's parent lies: '\' read as '/', a
// drive "X:" replaced by QUELLBRAND_DRIVE_X when set, and a relative path
// taken below the board directory (where a run starts). Without the variable
// the drive's path lies below the board directory too ("C:\RA\FILES" in
// <dir>/RA/FILES), so that nothing is written outside it.
fs::path HostDatabaseDirectory(const std::string& stored, const fs::path& board_directory) {
  const bool on_drive =
      stored.size() >= 2 && stored[1] == ':' && std::isalpha(static_cast<unsigned char>(stored[0]));
  const char* value = nullptr;
  if (on_drive) {
    const std::string variable = std::string("QUELLBRAND_DRIVE_") + UpperAscii(stored[0]);
    value = std::getenv(variable.c_str());
    if (value != nullptr && *value == '\0') value = nullptr;
  }
  // On Windows the stored path is the system's own, as the program reads it:
  // a drive that the variable maps, or else the system's drive of that letter.
  if (qb::kDosPathsAreNative) {
    if (stored.empty()) return board_directory;
    const fs::path native =
        value != nullptr ? fs::path(value) / fs::path(stored.substr(2)).relative_path() : fs::path(stored);
    return native.is_absolute() ? native : board_directory / native;
  }
  std::string path = stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (on_drive) {
    if (value != nullptr) {
      path = std::string(value) + "/" + path.substr(2);
    } else {
      path = path.substr(
          path.find_first_not_of('/', 2) == std::string::npos ? path.size() : path.find_first_not_of('/', 2));
    }
  }
  if (path.empty()) return board_directory;
  const fs::path host(path);
  return host.is_absolute() ? host : board_directory / host;
}

}  // namespace

std::string ConfigRecordBytes(const std::string& file_database_path) {
  return RecordWithText(kConfigRecordSize, kConfigFileDbOffset, file_database_path.size(),
                        file_database_path);
}

std::string AreaRecordBytes(const std::string& name) {
  return RecordWithText(kAreaRecordSize, kAreaNameOffset, name.size(), name);
}

std::string IndexRecordBytes(const std::string& name) {
  return RecordWithText(kIndexRecordSize, kIndexNameOffset, name.size(), name);
}

std::uint64_t WriteBoard(const BoardPlan& plan, const std::string& directory) {
  fs::create_directories(directory);
  const fs::path board = fs::absolute(directory).lexically_normal();

  std::string database = plan.file_database_path;
  if (database.empty() && !plan.file_database_path_given) database = board.string();

  std::uint64_t written = WriteDamaged(board, "CONFIG.RA", ConfigRecordBytes(database), plan.config);

  std::string areas;
  for (const AreaPlan& area : plan.areas) {
    areas += RecordWithText(kAreaRecordSize, kAreaNameOffset,
                            area.name_length != 0 ? area.name_length : area.name.size(), area.name);
  }
  written += WriteDamaged(board, "FILES.RA", areas, plan.files_ra);

  const fs::path index_directory =
      HostDatabaseDirectory(database, board) / (plan.lower_case_idx_dir ? "idx" : "Idx");
  fs::create_directories(index_directory);
  for (std::size_t k = 0; k < plan.areas.size(); ++k) {
    const AreaPlan& area = plan.areas[k];
    if (area.name.empty() && area.name_length == 0) continue;  // an unused slot has no index
    std::string entries;
    entries.reserve(area.files.size() * kIndexRecordSize);
    for (const std::string& file : area.files) entries += IndexRecordBytes(file);
    written += WriteDamaged(index_directory, "FDB" + std::to_string(k + 1) + ".Idx", entries, area.index);
  }
  return written;
}

}  // namespace qb::board
