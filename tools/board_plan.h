// Plans of RA installations and their writer, for tests, the demo, the
// benchmarks and sysops: CONFIG.RA with its file-database path, FILES.RA with
// used and unused slots, and Idx/FDB<n>.Idx with named and empty entries,
// plus ways to damage them. The records are laid out by radata/records.h, as
// the program reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qb::board {

// How one file of the installation is written.
struct Damage {
  bool missing = false;          // not written at all
  std::size_t cut = 0;           // this many bytes dropped from the end
  std::size_t extra = 0;         // this many bytes (0x00) added after the last record
  bool lower_case_name = false;  // stored under its name in lower case
};

struct AreaPlan {
  std::string name;                // empty: an unused slot
  std::vector<std::string> files;  // index entries in order; "" is an empty entry
  Damage index;                    // damage to this area's index file
  std::uint8_t name_length = 0;    // when not 0, stored as the length byte instead of name.size()
};

// Shorthands that keep g++'s -Wmissing-field-initializers quiet where a
// designated initializer would name only some fields.
inline AreaPlan Area(std::string name, std::vector<std::string> files = {}) {
  AreaPlan area;
  area.name = std::move(name);
  area.files = std::move(files);
  return area;
}
inline AreaPlan UnusedArea() {
  return AreaPlan();
}

struct BoardPlan {
  // The file-database path stored in CONFIG.RA. Empty: the board's own
  // directory (so the index directory is <dir>/Idx).
  std::string file_database_path;
  bool file_database_path_given = false;  // store file_database_path even when empty
  std::vector<AreaPlan> areas;            // area k+1 is areas[k]
  Damage config;
  Damage files_ra;
  bool lower_case_idx_dir = false;  // the index directory stored as "idx"
};

// Writes `plan` into `directory` (created if needed): CONFIG.RA and FILES.RA
// there, index files in <file-database path>/Idx. Returns the bytes written.
std::uint64_t WriteBoard(const BoardPlan& plan, const std::string& directory);

// Raw record encoders, for tests that build files byte by byte.
std::string ConfigRecordBytes(const std::string& file_database_path);
std::string AreaRecordBytes(const std::string& name);
std::string IndexRecordBytes(const std::string& name);

// Reads a board description (see tools/README or the README's "Trying it
// out" section) into a plan; throws std::runtime_error with a line number on
// a malformed description.
BoardPlan ParseBoardDescription(const std::string& text);

// A realistic board for benchmarks and trials, the same for the same options:
// `areas` slots (about one in twenty unused, never the first), about `names`
// entries an area (a README-like name in nearly every area, now and then an
// empty entry), and a share `dupes` of the names also stored in 1 to 5 other
// areas.
struct GeneratorOptions {
  std::size_t areas = 50;
  std::size_t names = 200;
  double dupes = 0.10;
  std::uint64_t seed = 1;
};
BoardPlan GenerateBoard(const GeneratorOptions& options);

// Stores every file of `plan`, and its index directory, under a lower-case
// name, as some copies from DOS do.
void StoreInLowerCase(BoardPlan& plan);

}  // namespace qb::board
