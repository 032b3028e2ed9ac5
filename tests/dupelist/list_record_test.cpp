#include "dupelist/list_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Partners = std::vector<std::pair<std::uint32_t, std::int64_t>>;

Partners PartnersOf(const qb::ListRecord& record, std::size_t line) {
  Partners partners;
  record.ForEachPartner(line,
                        [&](std::uint32_t area, std::int64_t count) { partners.emplace_back(area, count); });
  return partners;
}

// Each area a line matched is kept once, in the order of its first match,
// with all its matches, however many there are and however they alternate:
// the record grows with the distinct (line, area) pairs, not the matches.
TEST(ListRecord, KeepsEachLinesPartnersOnceInOrderOfFirstMatch) {
  qb::ListRecord record;
  record.AddLine(3);
  record.AddLine(4);
  record.AddMatches(0, 3, 1'000'000'000'000);
  record.AddMatches(1, 12, 1);
  for (int k = 0; k < 1000; ++k) {
    record.AddMatches(0, 3, 1);
    record.AddMatches(0, 7, 1);
  }
  record.AddMatches(0, 9, 2);
  record.AddMatches(0, 3, 5);
  record.AddMatches(1, 12, 6);
  record.AddMatches(1, 3, 1);

  ASSERT_EQ(record.LineCount(), 2u);
  EXPECT_EQ(PartnersOf(record, 0), (Partners{{3, 1'000'000'001'006}, {7, 1000}, {9, 2}}));
  EXPECT_EQ(PartnersOf(record, 1), (Partners{{4, 1}, {12, 7}, {3, 1}}));
  EXPECT_EQ(record.PartnerCount(), 6u);
  EXPECT_EQ(record.Matches(0), 1'000'000'002'008);
  EXPECT_EQ(record.Matches(1), 9);
}

// A line of many partners finds them through its index, in the same order.
TEST(ListRecord, ManyPartnersOnALineKeepTheirOrderAndCounts) {
  qb::ListRecord record;
  record.AddLine(100);
  Partners expected = {{100, 1}};
  for (std::uint32_t area = 1; area <= 30; ++area) expected.emplace_back(area, 0);
  for (int round = 0; round < 3; ++round) {
    for (std::uint32_t area = 1; area <= 30; ++area) {
      record.AddMatches(0, area, area);
      expected[area].second += area;
    }
    record.AddMatches(0, 100, 2);
    expected[0].second += 2;
  }
  EXPECT_EQ(PartnersOf(record, 0), expected);
  EXPECT_EQ(record.PartnerCount(), 31u);
}

}  // namespace
