// The walk's parts on small boards built in memory, with the values worked out
// by hand from the loop (the worked example atop src/walk/walk_areas.h and
// boards of four areas): the counted steps, the loop's progress at a point,
// where the key polls come, where a failing scan stops and what the screen
// shows, at a point and at a failed write-out. ScanModel holds the whole walk
// to the loop; these say which part is wrong when it does not.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/board_snapshot.h"
#include "dupelist/dupe_list.h"
#include "in_process_run.h"
#include "memory_board.h"
#include "platform/run_end.h"
#include "recording_backend.h"
#include "screen/screen_platform.h"
#include "walk/area_scan.h"
#include "walk/match_counting.h"
#include "walk/scan_partners.h"
#include "walk/scan_polls.h"
#include "walk/screen_replay.h"
#include "walk/walk_areas.h"

namespace {

using qb::AreaCount;
using qb::BoardSnapshot;
using qb::CountedStep;
using qb::LoopPoint;
using qb::ScanPoll;
using qb::ScanStop;
using qb::testing::kWideName;
using qb::testing::MemoryBoard;
using qb::testing::WorkedExample;

AreaCount Count(const BoardSnapshot& board, std::uint32_t area, bool single_area = false,
                bool every_match = false) {
  qb::CountScratch scratch(board);
  AreaCount count;
  qb::CountArea(board, {area}, single_area, every_match, scratch, count);
  return count;
}

struct StepValues {
  std::uint32_t partner;
  std::uint32_t entry;
  std::uint32_t position;
  std::uint32_t matches;
  bool operator==(const StepValues&) const = default;
};

std::vector<StepValues> StepsOf(const AreaCount& count) {
  std::vector<StepValues> steps;
  for (const CountedStep& step : count.steps)
    steps.push_back({step.partner.value, step.entry.value, step.position, step.matches});
  return steps;
}

TEST(CountArea, CountsTheStepsThatChangeTheList) {
  const BoardSnapshot board = WorkedExample();
  const AreaCount one = Count(board, 1);
  // B.ZIP's two matches with area 2, then A.ZIP's and B.ZIP's with area 3.
  EXPECT_EQ(StepsOf(one), (std::vector<StepValues>{{2, 1, 1, 2}, {3, 0, 0, 1}, {3, 1, 1, 1}}));
  EXPECT_EQ(one.matches, 4);
  EXPECT_EQ(one.extra_polls, 2u);
  ASSERT_EQ(one.lines.size(), 2u);
  EXPECT_EQ(one.lines[0].name, "B.ZIP");
  EXPECT_EQ(one.lines[1].name, "A.ZIP");
  // At the end: four matches that count, the last B.ZIP's with area 3.
  EXPECT_EQ(one.at_end.matches, 4);
  EXPECT_EQ(one.at_end.last_match, (LoopPoint{{3}, 1}));
  EXPECT_TRUE(one.at_end.last_counts);

  // Area 2's entries are listed elsewhere: no step, but the screen still
  // shows their last match.
  const AreaCount two = Count(board, 2);
  EXPECT_EQ(StepsOf(two), (std::vector<StepValues>{}));
  EXPECT_EQ(two.entries.size(), 2u);
  EXPECT_EQ(two.at_end.matches, 0);
  EXPECT_EQ(two.at_end.last_match, (LoopPoint{{3}, 1}));
  EXPECT_FALSE(two.at_end.last_counts);
  EXPECT_EQ(Count(board, 3).entries.size(), 0u);

  // With /S 2: every other area is a partner, area 1 too, and nothing is
  // listed elsewhere; both B.ZIP entries take fields on one line.
  const AreaCount single = Count(board, 2, true);
  EXPECT_EQ(StepsOf(single),
            (std::vector<StepValues>{{1, 0, 0, 1}, {1, 1, 1, 1}, {3, 0, 0, 1}, {3, 1, 1, 1}}));
  EXPECT_EQ(single.matches, 4);
  ASSERT_EQ(single.lines.size(), 1u);
  EXPECT_EQ(single.lines[0].areas, (std::vector<std::uint32_t>{1, 1, 3, 3}));

  // With every match kept, the entries of one name share their line.
  const AreaCount every = Count(MemoryBoard({{"1", {"X", "X"}}, {"2", {"X"}}, {"3", {"X"}}}), 1, false, true);
  EXPECT_EQ(StepsOf(every),
            (std::vector<StepValues>{{2, 0, 0, 1}, {2, 1, 1, 1}, {3, 0, 0, 1}, {3, 1, 1, 1}}));
  ASSERT_EQ(every.lines.size(), 1u);
  EXPECT_EQ(every.by_line.size(), 4u);
}

TEST(ProgressBy, TheLoopsMatchesAndLastMatchByAPoint) {
  const BoardSnapshot board = WorkedExample();
  const AreaCount one = Count(board, 1);
  struct Case {
    LoopPoint point;
    std::int64_t matches;
    LoopPoint last_match;
  };
  const Case cases[] = {
      {{{0}, 0}, 0, {{0}, 0}},  // before the first pairing
      {{{2}, 0}, 0, {{0}, 0}},  // A.ZIP against area 2: no match
      {{{2}, 1}, 2, {{2}, 1}},  // B.ZIP's two with area 2
      {{{3}, 0}, 3, {{3}, 0}},  // A.ZIP's with area 3; B.ZIP not compared with it yet
      {{{3}, 1}, 4, {{3}, 1}}, {{{4}, 0}, 4, {{3}, 1}},  // past the last partner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.partner.value << "/" << c.point.entry);
    const qb::LoopProgress progress = qb::ProgressBy(board, one.entries, c.point);
    EXPECT_EQ(progress.matches, c.matches);
    EXPECT_EQ(progress.last_match, c.last_match);
    EXPECT_EQ(progress.last_counts, c.last_match.partner != qb::kBeforeFirstPairing);
  }

  // With /S 2 the own holding lies among the partners': area 2's B.ZIP
  // entries match area 1's once each and area 3's once each, never their own
  // area's two, and an entry's last match passes over its own area.
  const AreaCount single = Count(board, 2, true);
  const Case single_cases[] = {
      {{{1}, 0}, 1, {{1}, 0}},
      {{{1}, 1}, 2, {{1}, 1}},
      {{{3}, 0}, 3, {{3}, 0}},  // entry 1 has met area 1 only
      {{{3}, 1}, 4, {{3}, 1}},
  };
  for (const Case& c : single_cases) {
    SCOPED_TRACE(::testing::Message() << "/S 2 at " << c.point.partner.value << "/" << c.point.entry);
    const qb::LoopProgress progress = qb::ProgressBy(board, single.entries, c.point);
    EXPECT_EQ(progress.matches, c.matches);
    EXPECT_EQ(progress.last_match, c.last_match);
    EXPECT_TRUE(progress.last_counts);
  }
  // Entry 1 alone at {3, 0}: its one match is area 1's; area 2 is its own.
  const qb::LoopProgress second = qb::ProgressBy(board, std::span(single.entries).subspan(1), {{3}, 0});
  EXPECT_EQ(second.matches, 1);
  EXPECT_EQ(second.last_match, (LoopPoint{{1}, 1}));
}

TEST(ScanPolls, OnePollAStretchOfEntriesBetweenSteps) {
  const BoardSnapshot board = WorkedExample();
  const AreaCount one = Count(board, 1);
  EXPECT_EQ(qb::PollsBeyondOneAPairing(one.steps), 2u);
  const std::vector<qb::AreaNumber> partners{{2}, {3}};
  qb::ScanPolls polls({partners, 0, partners.size(), qb::AreaNumber::None()}, 2, one.steps, one.extra_polls);
  ASSERT_EQ(polls.Count(), 4u);
  std::vector<ScanPoll> all;
  for (std::uint64_t n = 0; n < polls.Count(); ++n) all.push_back(polls.At(n));
  EXPECT_EQ(all, (std::vector<ScanPoll>{{{{2}, 0}, 0}, {{{2}, 1}, 1}, {{{3}, 0}, 2}, {{{3}, 1}, 3}}));

  // Five entries, one step at entry 3 with area 2 and none with area 3 nor 4
  // (/S 3 passes over area 3): a poll after entries 0-2, one after 3-4, and
  // one for area 4's pairing.
  const std::vector<CountedStep> steps{{{2}, {0}, 3, 1}};
  const std::vector<qb::AreaNumber> four{{2}, {3}, {4}};
  qb::ScanPolls single({four, 0, four.size(), {3}}, 5, steps, qb::PollsBeyondOneAPairing(steps));
  ASSERT_EQ(single.Count(), 3u);
  // Asked for sparsely, as the walk does.
  EXPECT_EQ(single.At(0), (ScanPoll{{{2}, 2}, 0}));
  EXPECT_EQ(single.At(2), (ScanPoll{{{4}, 4}, 1}));
}

TEST(WhereScanStops, TheFirstFailureAScanMeets) {
  BoardSnapshot board = MemoryBoard({{"1", {"A"}}, {"2", {"A"}}, {"", {}}, {"4", {"A"}}, {"5", {"A"}}});
  // areas_in_use: 1 2 4 5, at positions 0 to 3.
  using Failure = ScanStop::Failure;
  const auto partners = [&](std::uint32_t area, bool single_area = false) {
    return qb::PartnersOf(board.areas_in_use, {area}, single_area);
  };
  EXPECT_EQ(qb::WhereScanStops(board, {}, {1}, partners(1)), (ScanStop{4, Failure::None}));
  const std::vector<std::size_t> area_4_fails{2};
  EXPECT_EQ(qb::WhereScanStops(board, area_4_fails, {1}, partners(1)), (ScanStop{2, Failure::PartnerTable}));
  EXPECT_EQ(qb::WhereScanStops(board, area_4_fails, {5}, partners(5)), (ScanStop{4, Failure::None}));
  board.indexes[0].read_end = qb::RunEnd{};
  // The own index fails after the first pairing, before a later table does.
  EXPECT_EQ(qb::WhereScanStops(board, area_4_fails, {1}, partners(1)), (ScanStop{2, Failure::OwnIndexRead}));
  // With /S 1 the first partner is area 2, at 1; a table failing there comes first.
  EXPECT_EQ(qb::WhereScanStops(board, {}, {1}, partners(1, true)), (ScanStop{2, Failure::OwnIndexRead}));
  const std::vector<std::size_t> area_2_fails{1};
  EXPECT_EQ(qb::WhereScanStops(board, area_2_fails, {1}, partners(1, true)),
            (ScanStop{1, Failure::PartnerTable}));
  // The /S area's own failing table is no partner's: the scan passes over it.
  const std::vector<std::size_t> area_1_fails{0};
  EXPECT_EQ(qb::WhereScanStops(board, area_1_fails, {1}, partners(1, true)),
            (ScanStop{2, Failure::OwnIndexRead}));
}

// The partners of a scan and the last of them up to where its pairings
// stop, with and without /S, on areas_in_use 1 2 4 5.
TEST(ScanPartners, TheAreasAfterTheScannedOneOrWithSEveryOther) {
  const std::vector<qb::AreaNumber> in_use{{1}, {2}, {4}, {5}};
  struct Case {
    std::uint32_t area;
    bool single_area;
    std::size_t stop;  // where the pairings stop
    std::size_t first, count;
    std::uint32_t last;  // 0: kBeforeFirstPairing
  };
  const Case cases[] = {
      {1, false, 4, 1, 3, 5}, {4, false, 4, 3, 1, 5}, {5, false, 4, 4, 0, 0}, {2, false, 2, 2, 0, 0},
      {1, true, 4, 0, 3, 5},  {5, true, 4, 0, 3, 4},  {5, true, 3, 0, 3, 4},  {1, true, 1, 0, 0, 0},
      {2, true, 2, 0, 1, 1},  {4, true, 3, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "area " << c.area << (c.single_area ? " /S" : "") << " stop " << c.stop);
    const qb::ScanPartners partners = qb::PartnersOf(in_use, {c.area}, c.single_area).Before(c.stop);
    EXPECT_EQ(partners.first, c.first);
    EXPECT_EQ(partners.Count(), c.count);
    EXPECT_EQ(partners.Last(), qb::AreaNumber{c.last});
  }
}

// The status fields' text: the current file, the checking area (and the row
// below it, where a wide name runs on) and the tally.
struct Fields {
  std::string file;
  std::string checking;
  std::string below_checking;
  std::string tally;
  bool operator==(const Fields&) const = default;
};

std::string Text(qb::ScreenPlatform& platform, int row, int column, int width) {
  std::string text;
  for (int k = 0; k < width; ++k) text += static_cast<char>(platform.Screen().At(row, column + k).character);
  return text;
}

Fields FieldsOf(qb::ScreenPlatform& platform) {
  return {Text(platform, 10, 26, 10), Text(platform, 12, 26, 55), Text(platform, 13, 1, 6),
          Text(platform, 14, 26, 3)};
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(ScreenReplay, ShowsWhatTheLoopHadWrittenByAPoint) {
  const BoardSnapshot board = WorkedExample();
  const AreaCount one = Count(board, 1);
  auto recording = std::make_shared<qb::testing::Recording>();
  qb::ScreenPlatform platform(std::make_unique<qb::testing::RecordingBackend>(recording));
  qb::ScreenReplay replay(board, platform);
  replay.BeginScan({1}, qb::PartnersOf(board.areas_in_use, {1}, false), 0);

  // After B.ZIP's two matches with area 2: the tally before the second, and
  // the wide name running on into the row below.
  EXPECT_EQ(replay.ShowLoopState(one.entries, {{2}, 1}), 2);
  replay.Flush();
  EXPECT_EQ(FieldsOf(platform), (Fields{Padded("B.ZIP", 10), kWideName.substr(0, 55), "56789 ", "1  "}));

  // After A.ZIP's match with area 3: "Three" covers the wide name's first 50
  // columns only.
  EXPECT_EQ(replay.ShowLoopState(one.entries, {{3}, 0}), 3);
  replay.Flush();
  EXPECT_EQ(FieldsOf(platform),
            (Fields{Padded("A.ZIP", 10), Padded("Three", 50) + "01234", "56789 ", "2  "}));

  // Area 2's scan: its matches with area 3 are listed elsewhere, so the tally
  // shown is the list's own, 4.
  const AreaCount two = Count(board, 2);
  replay.BeginScan({2}, qb::PartnersOf(board.areas_in_use, {2}, false), 4);
  EXPECT_EQ(replay.ShowProgress(two.at_end, {{3}, 1}), 4);
  replay.Flush();
  EXPECT_EQ(FieldsOf(platform),
            (Fields{Padded("B.ZIP", 10), Padded("Three", 50) + "01234", "56789 ", "4  "}));
}

TEST(ScreenReplay, OfTheCheckingAreasPassedOnlyWideOnesAndTheLastShow) {
  // Four areas, the scan of area 1 shown first at its last pairing's end:
  // area 2's wide name still shows beyond area 4's; area 3's is covered.
  const BoardSnapshot board =
      MemoryBoard({{"One", {"A"}}, {kWideName, {"B"}}, {"Three", {"C"}}, {"Four", {"D"}}});
  auto recording = std::make_shared<qb::testing::Recording>();
  qb::ScreenPlatform platform(std::make_unique<qb::testing::RecordingBackend>(recording));
  qb::ScreenReplay replay(board, platform);
  replay.BeginScan({1}, qb::PartnersOf(board.areas_in_use, {1}, false), 0);
  EXPECT_EQ(replay.ShowLoopState({}, {{4}, 0}), 0);
  replay.Flush();
  EXPECT_EQ(FieldsOf(platform), (Fields{Padded("A", 10), Padded("Four", 50) + "01234", "56789 ", "   "}));
}

// A name of 161 bytes or more runs on over the tally's field (row 14, from
// column 26), so whether it was written before or after the tally shows
// there. Scanning area 1 below, the loop's last match is entry 0's with the
// wide area 2; each case is the first screen shown in the scan.
TEST(ScreenReplay, AWideNameWrittenAfterTheTallyCoversIt) {
  const std::string wide = std::string(160, 'w') + "xyz";
  const BoardSnapshot board =
      MemoryBoard({{"One", {"A.ZIP", "B.ZIP"}}, {wide, {"A.ZIP"}}, {"Three", {"C.ZIP"}}});
  const AreaCount one = Count(board, 1);
  struct Case {
    LoopPoint point;
    const char* tally_field;
  };
  const Case cases[] = {
      {{{2}, 0}, "0yz"},  // at the match: the name, then the tally before it
      {{{2}, 1}, "xyz"},  // the name written again at the point, after the tally
      {{{3}, 1}, "xyz"},  // area 2's pairing went on past the match: written again before area 3's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.partner.value << "/" << c.point.entry);
    auto recording = std::make_shared<qb::testing::Recording>();
    qb::ScreenPlatform platform(std::make_unique<qb::testing::RecordingBackend>(recording));
    qb::ScreenReplay replay(board, platform);
    replay.BeginScan({1}, qb::PartnersOf(board.areas_in_use, {1}, false), 0);
    EXPECT_EQ(replay.ShowLoopState(one.entries, c.point), 1);
    replay.Flush();
    EXPECT_EQ(Text(platform, 14, 26, 3), c.tally_field);
  }
}

// A write-out of the list that fails while a scan's steps are entered ends
// the run with the screen as the loop had it at the step that met it; a scan
// whose steps go in whole, with no poll that shows between them, meets it at
// its last step.
TEST(ScanArea, AFailedWriteOutShowsTheLoopAtItsStep) {
  const BoardSnapshot board = WorkedExample();
  qb::board::TempDir no_board;
  auto recording = std::make_shared<qb::testing::Recording>();
  auto backend = std::make_unique<qb::testing::RecordingBackend>(recording);
  backend->SetInteractive(false);
  qb::testing::InProcessRun run(no_board.Path(), std::move(backend));
  qb::WriteListHeader(run.list);
  // Every later look at the clock finds a write-out due, and it fails.
  const auto later = run.list.Now() + std::chrono::hours(1);
  run.list.Now = [later] { return later; };
  run.files.FailNth(qb::testing::FileCall::Write, 1, ENOSPC, "VESTORN.$$$");
  qb::RunEnd end;
  try {
    qb::WalkSnapshot(run.state, board);
  } catch (const qb::RunEnd& raised) {
    end = raised;
  }
  EXPECT_EQ(end.kind, qb::EndKind::Failure);
  // Area 1's last step, B.ZIP's match with area 3: the tally before it, 3.
  EXPECT_EQ(FieldsOf(run.platform),
            (Fields{Padded("B.ZIP", 10), Padded("Three", 50) + "01234", "56789 ", "3  "}));
  EXPECT_EQ(run.list.DupCount, 4);
}

}  // namespace
