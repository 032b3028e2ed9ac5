#include "dupelist/list_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<std::uint32_t, std::int64_t>>;

Runs RunsOf(const qb::ListRecord& record, std::size_t line) {
  Runs runs;
  record.ForEachRun(line, [&](std::uint32_t area, std::int64_t count) { runs.emplace_back(area, count); });
  return runs;
}

// Matches of one area that follow one another on a line are one run, however
// many there are and whatever happens on other lines in between: the record
// grows with the pairings, not the matches.
TEST(ListRecord, KeepsEachLinesMatchesAsRuns) {
  qb::ListRecord record;
  record.AddLine(3);
  record.AddLine(4);
  record.AddMatches(0, 3, 1'000'000'000'000);
  record.AddMatches(1, 12, 1);
  for (int k = 0; k < 1000; ++k) record.AddMatches(0, 3, 1);
  record.AddMatches(0, 7, 2);
  record.AddMatches(0, 3, 5);
  record.AddMatches(1, 12, 6);

  ASSERT_EQ(record.LineCount(), 2u);
  EXPECT_EQ(RunsOf(record, 0), (Runs{{3, 1'000'000'001'001}, {7, 2}, {3, 5}}));
  EXPECT_EQ(RunsOf(record, 1), (Runs{{4, 1}, {12, 7}}));
  EXPECT_EQ(record.RunCount(), 5u);
}

}  // namespace
