#include "dupelist/listed_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Names are kept back to back, so names that run into one another when joined
// ("AB" then "C", "A" then "BC") and names holding any byte must still stand apart.
TEST(ListedNames, EachNameFindsItsOwnEntry) {
  const std::vector<std::string> names = {
      "",  "AB",  "C",    "A", "BC", "ABC", std::string("\0\r\n\x1A,\"", 6), std::string("A\0", 2),
      "a", "A?B", "A\rB",
  };
  qb::ListedNames listed;
  for (std::uint32_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(listed.Find(names[k]), nullptr) << "before adding " << k;
    listed.Add(names[k], {k, 100 + k});
  }
  EXPECT_EQ(listed.Size(), names.size());
  for (std::uint32_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(k);
    const qb::ListedNames::Entry* entry = listed.Find(names[k]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->line, k);
    EXPECT_EQ(entry->first_area, 100 + k);
  }
  for (const char* absent : {"B", "ABCD", "AB ", " AB", "c"})
    EXPECT_EQ(listed.Find(absent), nullptr) << absent;
}

// The table starts small and grows; every name added before a growth is found
// after it, and no name that was never added is.
TEST(ListedNames, GrowingKeepsEveryName) {
  constexpr std::uint32_t kNames = 50'000;
  const auto name = [](std::uint32_t k) { return "F" + std::to_string(k) + ".ZIP"; };
  qb::ListedNames listed;
  for (std::uint32_t k = 0; k < kNames; ++k) listed.Add(name(k), {k, k % 7});
  EXPECT_EQ(listed.Size(), kNames);
  for (std::uint32_t k = 0; k < kNames; ++k) {
    const qb::ListedNames::Entry* entry = listed.Find(name(k));
    ASSERT_NE(entry, nullptr) << name(k);
    ASSERT_EQ(entry->line, k);
    ASSERT_EQ(entry->first_area, k % 7);
  }
  for (std::uint32_t k = kNames; k < kNames + 1000; ++k) ASSERT_EQ(listed.Find(name(k)), nullptr) << name(k);
}

}  // namespace
