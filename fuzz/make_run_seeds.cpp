// Writes the seed corpus of fuzz_run: small installations in the chunk format
// of run_input.h, built with the board writer's record encoders.
//   make_run_seeds <directory>
#include <cstdio>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "run_input.h"

namespace {

using qb::fuzz::AppendChunk;
using qb::fuzz::Tag;

// One corpus file: main writes bytes to a file called name in the output directory.
struct Seed {
  std::string name;
  std::string bytes;
};

// A board of `areas` (empty names are unused slots) with the index files of
// the areas that hold a vector of names; the index directory is ./Idx.
std::string Board(const std::vector<std::pair<std::string, std::vector<std::string>>>& areas,
                  const std::string& switches = "", const std::vector<std::size_t>& missing_indexes = {}) {
  std::string input;
  // The empty path is what puts the board within the reach of the model in reference_run.h.
  AppendChunk(input, Tag::ConfigRaw, qb::board::ConfigRecordBytes(""));
  std::string files_ra;
  for (const auto& area : areas) files_ra += qb::board::AreaRecordBytes(area.first);
  AppendChunk(input, Tag::AreasRaw, files_ra);
  for (std::size_t k = 0; k < areas.size(); ++k) {
    bool missing = false;
    // missing_indexes holds area numbers, which start at 1, while k starts at 0. A missing area
    // gets no index chunk and so no file; an area with an empty vector still gets an empty one.
    for (std::size_t m : missing_indexes) missing = missing || m == k + 1;
    if (missing) continue;
    std::string index;
    for (const std::string& file : areas[k].second) index += qb::board::IndexRecordBytes(file);
    AppendChunk(input, Tag::IndexRaw, qb::fuzz::IndexPayload(static_cast<std::uint32_t>(k + 1), index));
  }
  // Without this chunk has_switches stays false and the program runs with no argument at all.
  if (!switches.empty()) AppendChunk(input, Tag::Switches, switches);
  return input;
}

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;
  // With no switches the model counts four duplicates here: FOO.ZIP of area 1 matches once in area
  // 2 and twice in area 3, and A.ARJ once in area 3. FOO.ZIP of area 2 adds nothing, since its
  // line already belongs to area 1. The empty name is an unused index entry.
  const std::vector<std::pair<std::string, std::vector<std::string>>> three = {
      {"ONE", {"FOO.ZIP", "A.ARJ", ""}},
      {"TWO", {"FOO.ZIP", "B.ARJ"}},
      {"THREE", {"FOO.ZIP", "A.ARJ", "FOO.ZIP"}}};
  seeds.push_back({"three_areas", Board(three)});
  seeds.push_back({"single_area", Board(three, "/S2")});
  // There are only three area records, so reading the ninth fails with code 100.
  seeds.push_back({"single_beyond_end", Board(three, "/S9")});
  seeds.push_back(
      {"no_extensions",
       Board({{"A", {"FOO.ZIP", ".PROFILE"}}, {"B", {"FOO.ARJ", ".X"}}, {"C", {"FOO", "FOO.TAR.GZ"}}},
             "/noext")});
  // Area 1 has no index and is skipped, area 2 is an unused slot, and area 3 then needs the index
  // of area 4, which ends the run: two "Cannot Open" lines, status 1 and no footer.
  seeds.push_back({"unused_and_missing",
                   Board({{"A", {"X.ZIP"}}, {"", {}}, {"C", {"X.ZIP"}}, {"D", {"X.ZIP"}}}, "", {1, 4})});

  // Forty-five matches on one line run into the 255-byte limit.
  std::vector<std::string> many(45, "FULL.ZIP");
  // The line starts at 12 + 6 + 6 = 24 characters and takes 38 more fields of 6, up to 252. The
  // tally is 45, though only 39 matches show.
  seeds.push_back({"full_line", Board({{"A", {"FULL.ZIP"}}, {"B", many}})});

  // Names the screen and the list must cope with: control bytes, ESC, DEL,
  // header look-alikes, names longer than 12 bytes.
  const std::vector<std::string> hostile = {"\x1b[2J.ZIP",
                                            "\x01\x02\x7f",
                                            "------------",
                                            "FileName    ",
                                            "\x9b"
                                            "31m",
                                            "A.VERYLONGEXTENSION",
                                            std::string("N\0L", 3),
                                            " LEADING",
                                            "TAB\tNAME"};
  // Both areas hold the same names, so each name finds a match and has to pass through the list
  // and the screen.
  seeds.push_back({"hostile_names", Board({{"ESC \x1b AREA", hostile}, {"TWO", hostile}}, "/NOEXT")});
  seeds.push_back({"hostile_plain", Board({{"A", hostile}, {"B", hostile}, {"C", {"\x1b[2J.ZIP"}}})});

  // Damaged files.
  {
    std::string input = Board(three);
    std::string cut;
    AppendChunk(cut, Tag::ConfigRaw, qb::board::ConfigRecordBytes("").substr(0, 6330));
    // Skips the whole first chunk, 3 header bytes and a record of 6331, and puts one a byte
    // shorter in its place. Just prepending the short chunk would not do, because Carve lets the
    // later one win.
    seeds.push_back({"config_short", cut + input.substr(3 + 6331)});
  }
  {
    std::string input;
    AppendChunk(input, Tag::ConfigPath, "");
    std::string files_ra = qb::board::AreaRecordBytes("A") + qb::board::AreaRecordBytes("B") +
                           qb::board::AreaRecordBytes("C") + std::string(10, 'x');
    // The ten stray bytes count as a fourth record. Area 1 first matches SAME.TXT in areas 2 and
    // 3, then fails with 100 on that record, leaving a list without a footer.
    AppendChunk(input, Tag::AreasRaw, files_ra);
    for (std::uint32_t area = 1; area <= 3; ++area)
      AppendChunk(input, Tag::IndexRaw,
                  qb::fuzz::IndexPayload(area, qb::board::IndexRecordBytes("SAME.TXT")));
    seeds.push_back({"areas_partial_record", input});
  }
  {
    std::string input;
    AppendChunk(input, Tag::ConfigPath, "");
    // The lengths are given because the literals contain NULs. The two in a row leave area 3
    // unused, so D is area 4.
    AppendChunk(input, Tag::AreaNames, std::string("A\0B\0\0D", 6));
    AppendChunk(input, Tag::IndexNames, std::string("\0X.ZIP\0Y.ZIP\0\0Z.ZIP", 20));
    AppendChunk(input, Tag::IndexNames, std::string("\x01X.ZIP\0Z.ZIP", 12));
    std::string partial = qb::board::IndexRecordBytes("Z.ZIP") + "partial";
    // One full record and seven bytes more: the run lists X.ZIP and Z.ZIP for areas 1 and 2, then
    // ends with 100 while reading this file.
    AppendChunk(input, Tag::IndexRaw, qb::fuzz::IndexPayload(4, partial));
    AppendChunk(input, Tag::Flags, "\x01");
    seeds.push_back({"names_lower_case_partial_index", input});
  }
  {
    std::string input;
    // With a path set the model does not apply and only the general checks run; the index files
    // still go to the scratch directory's own index directory.
    AppendChunk(input, Tag::ConfigPath, "Sub\\Dir");
    AppendChunk(input, Tag::AreaNames, std::string("A\0B", 3));
    AppendChunk(input, Tag::Switches, "/S1 /NOEXT /S$2 junk");
    seeds.push_back({"database_path_elsewhere", input});
  }
  {
    qb::board::GeneratorOptions options;
    options.areas = 8;
    options.names = 12;
    options.dupes = 0.3;
    options.seed = 7;
    const qb::board::BoardPlan plan = qb::board::GenerateBoard(options);
    std::vector<std::pair<std::string, std::vector<std::string>>> areas;
    for (const qb::board::AreaPlan& area : plan.areas) areas.push_back({area.name, area.files});
    seeds.push_back({"generated", Board(areas)});
    // ESC typed at once, and after forty other keys.
    std::string escape = Board(areas);
    // A count of 0 leaves ESC as the only key. The length is explicit because the second byte is
    // NUL. The Flags chunk comes last, so it takes effect only while the chunks stay within
    // kMaxChunks.
    AppendChunk(escape, Tag::Flags, std::string("\x02\x00", 2));
    seeds.push_back({"escape_at_once", escape});
    std::string later = Board(areas, "/NOEXT");
    AppendChunk(later, Tag::Flags, std::string("\x02\x28", 2));
    seeds.push_back({"escape_after_keys", later});
  }
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_run_seeds <directory>\n");
    return 2;
  }
  for (const Seed& seed : Seeds()) {
    // fuzz_run rejects anything longer, so such a seed would never be run.
    if (seed.bytes.size() > qb::fuzz::kMaxInput) {
      std::fprintf(stderr, "seed %s is %zu bytes, over the input bound\n", seed.name.c_str(),
                   seed.bytes.size());
      return 1;
    }
    qb::board::WriteFile(std::string(argv[1]) + "/" + seed.name, seed.bytes);
  }
  return 0;
}
