// A board that changes while the program reads it, as a BBS may write its
// files during a run: a thread appends entries to index files and new areas
// to FILES.RA, one whole record per write, for as long as the run lasts, and
// the run is held at its second area until fifty more names are in. The
// run must end normally with a list that some picture of the board explains:
// whole lines, and every area of a line an area in use that holds the name
// in the board as it stands afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "held_run.h"
#include "list_check.h"
#include "long_board.h"
#include "process.h"

namespace qb::testing {
namespace {

// The whole record in one write, as a board adds one.
void Append(const std::string& path, const std::string& record) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  ASSERT_NE(file, nullptr) << path;
  std::setvbuf(file, nullptr, _IOFBF, record.size());
  ASSERT_EQ(std::fwrite(record.data(), 1, record.size(), file), record.size());
  ASSERT_EQ(std::fclose(file), 0);
}

// The names of each area in use, by area number, as the files now stand.
std::map<std::uint32_t, std::set<std::string>> BoardNames(const std::string& directory) {
  std::map<std::uint32_t, std::set<std::string>> names;
  const std::string areas = board::ReadFile(directory + "/FILES.RA");
  for (std::size_t k = 0; (k + 1) * 168 <= areas.size(); ++k) {
    if (areas[k * 168 + 4] == 0) continue;
    std::set<std::string>& held = names[static_cast<std::uint32_t>(k + 1)];
    const std::string index = board::ReadFile(directory + "/Idx/FDB" + std::to_string(k + 1) + ".Idx");
    for (std::size_t at = 0; at + 41 <= index.size(); at += 41) {
      const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(index[at]), 40);
      if (length > 0) held.insert(index.substr(at + 1, length));
    }
  }
  return names;
}

TEST(LiveBoard, RecordsAppendedDuringARunGiveAConsistentList) {
  board::TempDir dir;
  constexpr int kAreas = 400;
  const std::string ra = dir / "ra";
  board::WriteBoard(LongBoard(kAreas), ra);
  const auto index_path = [&](int area) { return ra + "/Idx/FDB" + std::to_string(area) + ".Idx"; };

  std::atomic<bool> stop{false};
  std::atomic<int> live_names{0};
  int new_areas = 0;
  std::thread writer([&] {
    // A new name into two or three areas, now and then a new area holding it
    // and an old name; a new area's index is there before its record is.
    const int targets[] = {1, 2, 150, 300, kAreas - 1, kAreas};
    for (int k = 0; !stop; ++k) {
      const std::string name = "LIVE" + std::to_string(k) + ".ZIP";
      for (int i = 0; i < 2 + k % 2; ++i)
        Append(index_path(targets[(k + i * 2) % 6]), board::IndexRecordBytes(name));
      ++live_names;
      if (k % 40 == 0) {
        const int area = kAreas + ++new_areas;
        Append(index_path(area),
               board::IndexRecordBytes(name) + board::IndexRecordBytes(LongBoardName(k * 3)));
        Append(ra + "/FILES.RA", board::AreaRecordBytes("NEW AREA " + std::to_string(area)));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const HoldPoints holds;
  holds.Ask("area-2");
  std::thread releaser([&] {
    if (holds.WaitHeld("area-2")) {
      const int before = live_names;
      WaitFor([&] { return live_names >= before + 50; });
    }
    holds.Release("area-2");
  });
  const ProcessResult result =
      RunProgramBinary(QUELLBRAND_HELD_BINARY, {}, dir.Path(), {"RA=" + ra, holds.Environment()});
  releaser.join();
  stop = true;
  writer.join();

  ASSERT_EQ(result.exit_status, 0) << result.standard_output << result.standard_error;
  ParsedList list;
  ASSERT_EQ(ParseList(board::ReadFile(dir / "VESTORN.LST"), list), "");
  ASSERT_TRUE(list.has_footer);
  if (list.AnyFull()) {
    EXPECT_GE(list.tally, list.FieldCount());
  } else {
    EXPECT_EQ(list.tally, list.FieldCount());
  }

  const auto names = BoardNames(ra);
  int live_lines = 0;
  int new_area_fields = 0;
  for (const ListLine& line : list.lines) {
    const std::string name = LineName(line);
    SCOPED_TRACE(line.text);
    live_lines += name.rfind("LIVE", 0) == 0;
    ASSERT_EQ(names.count(line.first_area), 1u) << "first area not in use";
    EXPECT_EQ(names.at(line.first_area).count(name), 1u) << "the first area does not hold the name";
    for (std::uint32_t other : line.others) {
      EXPECT_GT(other, line.first_area);
      ASSERT_EQ(names.count(other), 1u) << "area " << other << " not in use";
      EXPECT_EQ(names.at(other).count(name), 1u) << "area " << other << " does not hold the name";
      new_area_fields += other > static_cast<std::uint32_t>(kAreas);
    }
  }
  std::printf(
      "appended %d names and %d areas during the run; the list has %zu lines, %d of appended names, "
      "%d fields of appended areas\n",
      live_names.load(), new_areas, list.lines.size(), live_lines, new_area_fields);
}

}  // namespace
}  // namespace qb::testing
