// The set of partners a scan has entries queued for: it gives them up lowest
// first across the edges of its words and of its summary words, also when an
// area lower than the last one taken comes in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "walk/match_counting.h"

namespace {

using qb::AreaSet;

TEST(AreaSet, GivesUpItsAreasLowestFirst) {
  constexpr std::uint32_t kAreas = 3 * 4096 + 5;
  AreaSet set(kAreas + 1);
  EXPECT_TRUE(set.Empty());
  // Either side of a word (64 areas) and of a summary word (4,096 areas).
  for (const std::uint32_t area : {kAreas, 4096u, 63u, 0u, 4095u, 64u, 8191u, 1u, 8192u}) set.Add({area});
  std::vector<std::uint32_t> taken;
  for (int k = 0; k < 4; ++k) taken.push_back(set.TakeLowest().value);
  EXPECT_EQ(taken, (std::vector<std::uint32_t>{0, 1, 63, 64}));
  // Lower than the last taken, and in the word just emptied.
  set.Add({2});
  set.Add({65});
  while (!set.Empty()) taken.push_back(set.TakeLowest().value);
  EXPECT_EQ(taken, (std::vector<std::uint32_t>{0, 1, 63, 64, 2, 65, 4095, 4096, 8191, 8192, kAreas}));
  // Emptied, it takes areas again.
  set.Add({4096});
  EXPECT_EQ(set.TakeLowest().value, 4096u);
  EXPECT_TRUE(set.Empty());
}

}  // namespace
