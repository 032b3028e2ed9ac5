// What FinishBoard makes of small boards, worked out by hand: each shared
// name's holdings, each index's shared entries, and which of them stand on a
// line that an earlier area makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_load.h"
#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "memory_board.h"

namespace {

using qb::BoardSnapshot;
using qb::testing::MemoryBoard;
using qb::testing::WorkedExample;

// A holding with its index made relative to the first of its name's.
struct RelativeHolding {
  std::uint32_t area;
  std::uint32_t before;
  bool operator==(const RelativeHolding&) const = default;
};

// The holdings of the comparable form of stored name `name`, found through
// a shared entry of it; none when no area's entries are shared.
std::vector<RelativeHolding> HoldingsOf(const BoardSnapshot& board, qb::NameId name) {
  const qb::NameId comparable = board.Comparable(name);
  std::vector<RelativeHolding> holdings;
  for (const qb::IndexSnapshot& index : board.indexes)
    for (const qb::SharedEntry& entry : index.shared) {
      if (board.Comparable(entry.name) != comparable || !holdings.empty()) continue;
      for (std::uint32_t k = board.FirstHolding(entry.SharedName()).value;
           k <= board.ClosingHolding(entry.SharedName()).value; ++k)
        holdings.push_back({board.holdings[k].area.value, board.holdings[k].before});
    }
  return holdings;
}

// A shared entry: its position, name, and its own and closing holdings
// relative to its name's first.
struct Shared {
  std::uint32_t position;
  std::string name;
  std::uint32_t own_holding;
  std::uint32_t end_holding;
  bool listed_elsewhere;
  bool operator==(const Shared&) const = default;
};

std::vector<Shared> SharedOf(const BoardSnapshot& board, std::uint32_t area) {
  std::vector<Shared> shared;
  for (const qb::SharedEntry& entry : board.Index({area}).shared) {
    const std::uint32_t first = board.FirstHolding(entry.SharedName()).value;
    shared.push_back({entry.position, std::string(board.names.Name(entry.name)),
                      entry.own_holding.value - first, board.ClosingHolding(entry.SharedName()).value - first,
                      entry.ListedElsewhere()});
  }
  return shared;
}

// The area of a name's closing holding.
constexpr std::uint32_t kClosing = qb::AreaNumber::None().value;

TEST(FinishBoard, GivesSharedNamesTheirHoldingsAndMarksWhatIsListedElsewhere) {
  const BoardSnapshot board = WorkedExample();
  const qb::IndexSnapshot& one = board.Index({1});
  EXPECT_EQ(HoldingsOf(board, one.names[0]), (std::vector<RelativeHolding>{{1, 0}, {3, 1}, {kClosing, 2}}));
  EXPECT_EQ(HoldingsOf(board, one.names[1]),
            (std::vector<RelativeHolding>{{1, 0}, {2, 1}, {3, 3}, {kClosing, 4}}));
  EXPECT_EQ(SharedOf(board, 1), (std::vector<Shared>{{0, "A.ZIP", 0, 2, false}, {1, "B.ZIP", 0, 3, false}}));
  EXPECT_EQ(SharedOf(board, 2), (std::vector<Shared>{{0, "B.ZIP", 1, 3, true}, {1, "B.ZIP", 1, 3, true}}));
  EXPECT_EQ(SharedOf(board, 3), (std::vector<Shared>{{0, "A.ZIP", 1, 2, true}, {1, "B.ZIP", 2, 3, true}}));
  EXPECT_EQ(board.listed_names, 2u);
  EXPECT_EQ(board.table_ends, (std::vector<std::uint8_t>{0, 0, 0}));

  // Four slots, one unused; a name of one area only, and an empty entry,
  // are shared by none; Z is listed first by area 3.
  const BoardSnapshot four =
      MemoryBoard({{"1", {"X", "", "Y"}}, {"", {}}, {"3", {"Y", "Z"}}, {"4", {"Z", "X", "Q"}}});
  EXPECT_EQ(four.areas_in_use, (std::vector<qb::AreaNumber>{{1}, {3}, {4}}));
  EXPECT_EQ(SharedOf(four, 1), (std::vector<Shared>{{0, "X", 0, 2, false}, {2, "Y", 0, 2, false}}));
  EXPECT_EQ(SharedOf(four, 3), (std::vector<Shared>{{0, "Y", 1, 2, true}, {1, "Z", 0, 2, false}}));
  EXPECT_EQ(SharedOf(four, 4), (std::vector<Shared>{{0, "Z", 1, 2, true}, {1, "X", 1, 2, true}}));
  EXPECT_EQ(HoldingsOf(four, four.Index({4}).names[2]), (std::vector<RelativeHolding>{}));
  EXPECT_EQ(four.listed_names, 3u);
}

// Each area that holds one shared name in two entries: only there may two
// entries share a line.
TEST(FinishBoard, MarksTheAreasThatRepeatASharedName) {
  const BoardSnapshot board = WorkedExample();
  EXPECT_FALSE(board.Index({1}).repeats_shared_name);
  EXPECT_TRUE(board.Index({2}).repeats_shared_name);  // B.ZIP twice
  EXPECT_FALSE(board.Index({3}).repeats_shared_name);
  // A name twice that no other area holds is no shared name.
  const BoardSnapshot lone = MemoryBoard({{"1", {"X", "X", "Y"}}, {"2", {"Y"}}});
  EXPECT_FALSE(lone.Index({1}).repeats_shared_name);
}

// With /NOEXT several stored names share a comparable form: each stored name
// is listed under the first area that lists it, B.ZIP and B.ARJ as two names
// although one area holds their form twice.
TEST(FinishBoard, ListsEachStoredNameOfASharedFormUnderItsOwnFirstArea) {
  qb::ScanSettings settings;
  settings.IgnoreExtensions = true;
  BoardSnapshot board;
  const std::vector<std::vector<std::string>> areas = {
      {"A.ZIP", "B.ZIP", "B.ARJ"}, {"A.ARJ"}, {"A.ZIP", "B.LZH"}};
  for (std::size_t k = 0; k < areas.size(); ++k) qb::AddArea(board, "Area " + std::to_string(k + 1));
  for (std::uint32_t area = 1; area <= areas.size(); ++area) {
    qb::IndexSnapshot& index = board.indexes[area - 1];
    index.loaded = index.opened = true;
    for (const std::string& name : areas[area - 1]) qb::AddIndexEntry(settings, board, index, name);
  }
  qb::FinishBoard(board);
  EXPECT_EQ(HoldingsOf(board, board.Index({1}).names[0]),
            (std::vector<RelativeHolding>{{1, 0}, {2, 1}, {3, 2}, {kClosing, 3}}));
  EXPECT_EQ(HoldingsOf(board, board.Index({1}).names[1]),
            (std::vector<RelativeHolding>{{1, 0}, {3, 2}, {kClosing, 3}}));
  EXPECT_EQ(
      SharedOf(board, 1),
      (std::vector<Shared>{{0, "A.ZIP", 0, 3, false}, {1, "B.ZIP", 0, 2, false}, {2, "B.ARJ", 0, 2, false}}));
  EXPECT_EQ(SharedOf(board, 2), (std::vector<Shared>{{0, "A.ARJ", 1, 3, false}}));
  // A.ZIP stands under area 1; B.LZH has no later partner, so no area lists it.
  EXPECT_EQ(SharedOf(board, 3), (std::vector<Shared>{{0, "A.ZIP", 2, 3, true}, {1, "B.LZH", 1, 2, false}}));
  EXPECT_EQ(board.listed_names, 4u);
  EXPECT_TRUE(board.Index({1}).repeats_shared_name);
  EXPECT_FALSE(board.Index({3}).repeats_shared_name);
}

}  // namespace
