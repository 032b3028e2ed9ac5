// What FinishBoard makes of small boards, worked out by hand: each shared
// name's holdings, each index's shared entries, and which of them stand on a
// line that an earlier area makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_snapshot.h"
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

std::vector<RelativeHolding> HoldingsOf(const BoardSnapshot& board, qb::NameId name) {
  const std::uint32_t comparable = board.Comparable(name).value;
  std::vector<RelativeHolding> holdings;
  for (std::uint32_t k = board.holding_starts[comparable]; k < board.holding_starts[comparable + 1]; ++k)
    holdings.push_back({board.holdings[k].area.value, board.holdings[k].before});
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
    const std::uint32_t first = board.holding_starts[board.Comparable(entry.name).value];
    shared.push_back({entry.position, std::string(board.names.Name(entry.name)),
                      entry.own_holding.value - first, entry.end_holding.value - first,
                      entry.listed_elsewhere});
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

}  // namespace
