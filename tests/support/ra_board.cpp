/*
 * Makes test boards on disk from a plan that is either parsed from a text description or generated
 * from a seed. Both routes end in a BoardSpec, and WriteBoard turns it into a config file, an area
 * file and one index file per used area. Records are built at full size first and damaged only
 * afterwards as whole files, so damage is counted in file bytes, not per record. A slot's position
 * in the plan's area list decides its index file's number, so unused slots have to stay in that
 * list. The file helpers and the temporary directory at the end carry the disk work.
 */
#include "ra_board.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qb::board {

namespace fs = std::filesystem;

namespace {

// Each offset is that of a length byte, with the text starting one byte later. The room for text
// is thus size - offset - 1: 163 bytes in an area record and 40 in an index record.
constexpr std::size_t kConfigSize = 6331;
constexpr std::size_t kConfigPathOffset = 3089;
constexpr std::size_t kAreaSize = 168;
constexpr std::size_t kAreaNameOffset = 4;
constexpr std::size_t kIndexSize = 41;

// A length byte and up to `room` bytes of `text` at `offset` of `record`; the
// length byte may claim more than the record holds (damaged records).
void PutLengthPrefixed(std::string& record, std::size_t offset, std::size_t length_byte,
                       const std::string& text) {
  // Only the low eight bits are kept, so a length of 300 is stored as 44. The text below is cut by
  // the room in the record, not by this byte.
  record[offset] = static_cast<char>(static_cast<std::uint8_t>(length_byte));
  const std::size_t room = record.size() - offset - 1;
  // As many bytes are replaced as are put in, so the record keeps its fixed size and the records
  // after it stay aligned.
  record.replace(offset + 1, std::min(room, text.size()), text.substr(0, room));
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Writes one board file with its damage; returns the bytes written.
std::uint64_t WriteDamaged(const fs::path& directory, const std::string& name, std::string bytes,
                           const Damage& damage) {
  // Missing wins over the other kinds of damage, and the file adds nothing to the byte total.
  if (damage.missing) return 0;
  // The cut comes before the padding and is limited to the file's size. Two index records are 82
  // bytes; with cut 10 and extra 3 they become 72, then 75, the last three being zero.
  bytes.resize(bytes.size() - std::min(damage.cut, bytes.size()));
  bytes.append(damage.extra, '\0');
  const std::string stored = damage.lower_case_name ? LowerAscii(name) : name;
  WriteFile((directory / stored).string(), bytes);
  return bytes.size();
}

// Where on this host the index directory's parent lies: '\' read as '/', a
// drive "X:" replaced by QUELLBRAND_DRIVE_X when set (else dropped), and a
// relative path taken below the board directory (where a run starts).
fs::path HostDatabaseDirectory(const std::string& stored, const fs::path& board_directory) {
  // With QUELLBRAND_DRIVE_C set to /mnt/c, "C:\RA" becomes "/mnt/c//RA", the doubled slash being
  // harmless. Unset, it becomes "/RA", while "C:RA" becomes the relative "RA".
  std::string path = stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    const std::string variable = std::string("QUELLBRAND_DRIVE_") +
                                 static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    const char* value = std::getenv(variable.c_str());
    path = (value != nullptr && *value != '\0') ? std::string(value) + "/" + path.substr(2) : path.substr(2);
  }
  // An empty path, or a bare "C:" whose drive was dropped, means the board directory itself.
  if (path.empty()) return board_directory;
  const fs::path host(path);
  // On Windows a path such as "/RA" has no drive and is not absolute; joining it to the board
  // directory keeps the board's drive and replaces the rest.
  return host.is_absolute() ? host : board_directory / host;
}

}  // namespace

std::string ConfigRecordBytes(const std::string& file_database_path) {
  std::string record(kConfigSize, '\0');
  PutLengthPrefixed(record, kConfigPathOffset, file_database_path.size(), file_database_path);
  return record;
}

std::string AreaRecordBytes(const std::string& name) {
  std::string record(kAreaSize, '\0');
  PutLengthPrefixed(record, kAreaNameOffset, name.size(), name);
  return record;
}

// A 45-character name keeps its first 40 characters, but the length byte still says 45, so a
// reader has to limit the length to the record.
std::string IndexRecordBytes(const std::string& name) {
  std::string record(kIndexSize, '\0');
  PutLengthPrefixed(record, 0, name.size(), name);
  return record;
}

// Returns the sum of the bytes written after damage. The directory is made absolute first, because
// its path may itself go into the config record as the database path.
std::uint64_t WriteBoard(const BoardSpec& plan, const std::string& directory) {
  fs::create_directories(directory);
  const fs::path board = fs::absolute(directory).lexically_normal();

  std::string database = plan.file_database_path;
  // A path given as empty stays empty in the config record; only one not given at all is replaced
  // by the board directory.
  if (database.empty() && !plan.file_database_path_given) database = board.string();

  std::uint64_t written = WriteDamaged(board, "CONFIG.RA", ConfigRecordBytes(database), plan.config);

  std::string areas;
  for (const AreaSpec& area : plan.areas) {
    std::string record(kAreaSize, '\0');
    // A nonzero name_length overrides the length byte alone, so a record can claim more or less
    // text than it holds.
    PutLengthPrefixed(record, kAreaNameOffset, area.name_length != 0 ? area.name_length : area.name.size(),
                      area.name);
    areas += record;
  }
  written += WriteDamaged(board, "FILES.RA", areas, plan.files_ra);

  // The index directory follows the path before the config file's damage, so the index files are
  // written even when that file is cut or missing.
  const fs::path index_directory =
      HostDatabaseDirectory(database, board) / (plan.lower_case_idx_dir ? "idx" : "Idx");
  fs::create_directories(index_directory);
  for (std::size_t k = 0; k < plan.areas.size(); ++k) {
    const AreaSpec& area = plan.areas[k];
    // A slot with no text but a forced length byte does not count as unused and still gets its
    // index.
    if (area.name.empty() && area.name_length == 0) continue;  // an unused slot has no index
    std::string entries;
    entries.reserve(area.files.size() * kIndexSize);
    for (const std::string& file : area.files) entries += IndexRecordBytes(file);
    // Numbers count slots from 1, skipped ones included: with slot 2 unused, the files are
    // FDB1.Idx and FDB3.Idx.
    written += WriteDamaged(index_directory, "FDB" + std::to_string(k + 1) + ".Idx", entries, area.index);
  }
  return written;
}

// The description format (tools/README.md): one directive a line, '#' starts a
// comment line.
BoardSpec ParseBoardDescription(const std::string& text) {
  // The first bad line ends the parse with an exception that carries its number, so the caller
  // gets either a whole plan or none.
  BoardSpec plan;
  std::istringstream lines(text);
  std::string line;
  int line_number = 0;
  // This has to throw, since the helpers below go on after calling it as if their check had
  // passed.
  auto fail = [&](const std::string& why) -> void {
    throw std::runtime_error("line " + std::to_string(line_number) + ": " + why);
  };
  // Entries go to the last slot, which must be named: after an "unused" line, "file" is refused
  // rather than added to the area before it.
  auto last_area = [&]() -> AreaSpec& {
    if (plan.areas.empty() || plan.areas.back().name.empty()) fail("no area to add this to");
    return plan.areas.back();
  };
  auto parse_number = [&](const std::string& word) -> std::size_t {
    // Nine digits at most keep the value below 1,000,000,000, which fits even a 32-bit unsigned
    // long, so stoul cannot overflow.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9) {
      fail("expected a number, got \"" + word + "\"");
    }
    return std::stoul(word);
  };
  auto parse_damage = [&](std::istringstream& words) -> Damage {
    // Starts from no damage, so a second damage line for the same target replaces the first
    // instead of adding to it.
    Damage damage;
    std::string word;
    bool any = false;
    while (words >> word) {
      any = true;
      if (word == "missing") {
        damage.missing = true;
      } else if (word == "lower") {
        damage.lower_case_name = true;
      } else if (word == "cut" || word == "extra") {
        std::string count;
        if (!(words >> count)) fail("\"" + word + "\" needs a byte count");
        (word == "cut" ? damage.cut : damage.extra) = parse_number(count);
      } else {
        fail("unknown damage \"" + word + "\"");
      }
    }
    if (!any) fail("damage needs missing, lower, cut N or extra N");
    return damage;
  };

  while (std::getline(lines, line)) {
    ++line_number;
    // Files with CRLF line ends leave a carriage return here that would otherwise become part of a
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    std::string rest;
    std::getline(words >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();

    if (keyword == "database") {
      plan.file_database_path = rest;
      plan.file_database_path_given = true;
    } else if (keyword == "area") {
      std::istringstream parts(rest);
      std::string first;
      parts >> first;
      // A first word made only of digits is a slot number; "4DOS TOOLS" is therefore a plain name.
      if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t slot = parse_number(first);
        // With two slots present, "area 5 GAMES" grows the list to four and the push below fills
        // slot 5. Slot 0 and slots already present are refused, so the resize cannot drop an area.
        if (slot <= plan.areas.size()) fail("area " + first + " is not after the areas before it");
        plan.areas.resize(slot - 1);  // the slots skipped are unused
        std::getline(parts >> std::ws, rest);
      }
      if (rest.empty()) fail("an area needs a name");
      plan.areas.push_back(Area(rest));
    } else if (keyword == "unused") {
      const std::size_t count = rest.empty() ? 1 : parse_number(rest);
      plan.areas.resize(plan.areas.size() + count);
    } else if (keyword == "file" || keyword == "files") {
      AreaSpec& area = last_area();
      std::istringstream names(rest);
      std::string name;
      bool any = false;
      while (names >> name) {
        // A lone "-" stands for an empty entry, which a list of words could not show otherwise.
        area.files.push_back(name == "-" ? std::string() : name);
        any = true;
      }
      if (!any) fail("\"file\" needs at least one name");
    } else if (keyword == "empty") {
      AreaSpec& area = last_area();
      area.files.resize(area.files.size() + (rest.empty() ? 1 : parse_number(rest)));
    } else if (keyword == "damage") {
      std::istringstream parts(rest);
      std::string target;
      parts >> target;
      if (target == "config") {
        plan.config = parse_damage(parts);
      } else if (target == "files") {
        plan.files_ra = parse_damage(parts);
      } else if (target == "index") {
        Damage damage = parse_damage(parts);
        last_area().index = damage;
      } else {
        fail("damage applies to config, files or index, not \"" + target + "\"");
      }
    } else if (keyword == "lower-case-idx-dir") {
      plan.lower_case_idx_dir = true;
    } else {
      fail("unknown directive \"" + keyword + "\"");
    }
  }
  return plan;
}

// All draws come from one seeded generator, so adding, removing or reordering a draw changes
// everything generated after it. The standard leaves the distributions and the shuffle to the
// library, so the same seed may give another board elsewhere.
BoardSpec GenerateBoard(const GeneratorOptions& options) {
  std::mt19937_64 random(options.seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
  auto pick = [&](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  static constexpr const char* kExtensions[] = {".ZIP", ".ARJ", ".LZH", ".TXT",
                                                ".EXE", ".GIF", ".RAR", ".DOC"};
  static constexpr const char* kReadmes[] = {"README.TXT", "FILE_ID.DIZ", "READ.ME"};
  static constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  std::uint64_t serial = 0;
  auto fresh_name = [&]() {
    // A base of up to eight characters that is unique through its serial part.
    std::string base;
    const std::size_t letters = pick(1, 3);
    for (std::size_t i = 0; i < letters; ++i) base += kLetters[pick(0, 25)];
    std::string number = std::to_string(serial++);
    const std::size_t extra = pick(0, 4);
    // The filler stops when base and number fill eight characters: "AB" with serial 1234 takes at
    // most two more.
    for (std::size_t i = 0; i < extra && base.size() + number.size() < 8; ++i) {
      // The bounds of pick are inclusive, and sizeof counts the closing NUL: 39 - 2 = 37 is the
      // last character's index.
      base += kLetters[pick(0, sizeof kLetters - 2)];
    }
    return base + number + kExtensions[pick(0, std::size(kExtensions) - 1)];
  };

  BoardSpec plan;
  plan.areas.resize(options.areas);
  std::vector<std::size_t> used;
  for (std::size_t k = 0; k < options.areas; ++k) {
    // About one slot in twenty is unused, but never the first.
    if (k != 0 && chance(0.05)) continue;
    plan.areas[k].name = "AREA " + std::to_string(k + 1);
    used.push_back(k);
  }
  for (std::size_t k : used) {
    AreaSpec& area = plan.areas[k];
    if (chance(0.9)) area.files.push_back(kReadmes[pick(0, std::size(kReadmes) - 1)]);
    // Copies put here by earlier areas count towards the number wanted. An area already filled can
    // still receive copies from later ones and end up above it.
    while (area.files.size() < options.names) {
      if (chance(0.01)) {
        area.files.emplace_back();  // an empty entry
        continue;
      }
      std::string name = fresh_name();
      area.files.push_back(name);
      if (used.size() > 1 && chance(options.dupes)) {
        // Limited to the other used areas, or the search for distinct ones below would not end:
        // with three used, a pick of 5 gives 2.
        const std::size_t copies = std::min<std::size_t>(pick(1, 5), used.size() - 1);
        std::vector<std::size_t> others;
        while (others.size() < copies) {
          const std::size_t other = used[pick(0, used.size() - 1)];
          if (other != k && std::find(others.begin(), others.end(), other) == others.end()) {
            others.push_back(other);
          }
        }
        for (std::size_t other : others) plan.areas[other].files.push_back(name);
      }
    }
  }
  // Copies land in other areas in the order they were made; shuffle each index
  // so that they are not all at its end.
  for (std::size_t k : used) std::shuffle(plan.areas[k].files.begin(), plan.areas[k].files.end(), random);
  return plan;
}

// A new directory under TMPDIR (on Windows TMP or TEMP), or /tmp.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("quellbrand-" + std::to_string(random() % 100000000));
    std::error_code error;
    // False without an error means that the directory already exists, so another number is tried;
    // a real error is thrown at once.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
    if (error) throw std::system_error(error, "creating " + candidate.string());
  }
  throw std::runtime_error("no new directory under " + base.string());
}

TempDir::~TempDir() {
  // Errors are collected instead of thrown, because an exception leaving a destructor would end
  // the program.
  std::error_code ignored;
  // Each entry removed once, the deepest first (remove_all can spin forever on
  // Windows over a file still open for deletion that a test left behind).
  // Tests may leave read-only directories behind; they get write access first.
  std::vector<fs::path> entries;
  // Kept apart from the ignored errors, so that a failed permission change does not stop the walk.
  std::error_code walk;
  for (auto it = fs::recursive_directory_iterator(path_, walk); !walk && it != fs::recursive_directory_iterator();
       it.increment(walk)) {
    // Access is added before the iterator advances, since that step opens the directory. Links are
    // left out because the change would reach their target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    entries.push_back(it->path());
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // The walk lists a directory before its contents, so going backwards empties each one before its
  // own removal.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) fs::remove(*entry, ignored);
  fs::remove(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a write that fails only then, as on a full disk, still
  // shows in the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Looks at the link itself, so a link to nowhere counts as existing; a status that cannot be read
// counts as absent.
bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace qb::board
