#include "dupelist/dupe_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faulty_file_ops.h"
#include "list_fixture.h"
#include "platform/tasks.h"

namespace qb::testing {
namespace {

struct Call {
  std::string name;
  std::uint16_t area;
  std::uint32_t other;
};

void Record(DupeList& list, const std::vector<Call>& calls) {
  for (const Call& call : calls) RecordDuplicate(list, call.name, call.area, call.other);
}

TEST(DupeList, WorkedExampleByteForByte) {
  ListRun run;
  WriteListHeader(run.list);
  const struct {
    Call call;
    int tally;
  } steps[] = {
      {{"FOO.ZIP", 1, 3}, 1},  {{"FOO.ZIP", 1, 4}, 2}, {{"BAR.ARJ", 2, 4}, 3},
      {{"BAR.ARJ", 2, 12}, 4}, {{"FOO.ZIP", 3, 4}, 4},
  };
  for (const auto& step : steps) {
    RecordDuplicate(run.list, step.call.name, step.call.area, step.call.other);
    EXPECT_EQ(run.list.DupCount, step.tally) << step.call.name << " " << step.call.area;
  }
  WriteListFooter(run.list);

  std::string list = run.OnDisk();
  EXPECT_EQ(list, CompleteList({"     FOO.ZIP     1     3     4", "     BAR.ARJ     2     4    12"}, 4));
  const unsigned char line7[] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x42, 0x41, 0x52, 0x2E, 0x41, 0x52,
                                 0x4A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x32, 0x20, 0x20, 0x20, 0x20,
                                 0x20, 0x34, 0x20, 0x20, 0x20, 0x20, 0x31, 0x32, 0x0D, 0x0A};
  std::size_t start = HeaderBytes().size() + 32;  // after the header and line 6
  EXPECT_EQ(list.substr(start, sizeof line7),
            std::string(reinterpret_cast<const char*>(line7), sizeof line7));
  EXPECT_FALSE(run.TempLeft());
}

TEST(DupeList, RunWithoutMatchListsZero) {
  ListRun run;
  WriteListHeader(run.list);
  WriteListFooter(run.list);
  EXPECT_EQ(run.OnDisk(), CompleteList({}, 0));
  EXPECT_EQ(run.list.DupCount, 0);
}

TEST(DupeList, MatchesExtendTheLineOfTheirExactName) {
  const struct {
    const char* what;
    std::vector<Call> calls;
    std::vector<std::string> lines;
    int tally;
  } cases[] = {
      {"a repeated call appends again",
       {{"FOO.ZIP", 1, 3}, {"FOO.ZIP", 1, 3}},
       {"     FOO.ZIP     1     3     3"},
       2},
      {"three areas: the later first area changes nothing",
       {{"FOO.ZIP", 3, 5}, {"FOO.ZIP", 3, 7}, {"FOO.ZIP", 5, 7}},
       {"     FOO.ZIP     3     5     7"},
       2},
      {"letter case counts",
       {{"FOO.ZIP", 1, 2}, {"foo.zip", 1, 2}, {"Foo.Zip", 2, 3}},
       {"     FOO.ZIP     1     2", "     foo.zip     1     2", "     Foo.Zip     2     3"},
       3},
      {"names like header lines are ordinary names",
       {{"------------", 1, 2}, {"FileName", 1, 2}, {"Quellbrand", 1, 3}, {"------------", 1, 4}},
       {"------------     1     2     4", "    FileName     1     2", "  Quellbrand     1     3"},
       4},
      {"a long name is written whole and still matched",
       {{"A_LONGER_NAME.TXT", 1, 2},
        {"A_LONGER_NAME.TXT", 1, 3},
        {"A_LONGER_NAME.TXT", 2, 3},
        {"A_LONGER_NAME.TXT", 1, 4}},
       {"A_LONGER_NAME.TXT     1     2     3     4"},
       3},
      // Two names that read alike once written are still two names.
      {"CR, LF and Ctrl-Z are written as ? and matched as stored",
       {{"A\rB.ZIP", 1, 2}, {"A?B.ZIP", 3, 4}, {"A\rB.ZIP", 1, 3}, {"C\x1A.ZIP", 2, 3}, {"D\nE.ZIP", 2, 4}},
       {"     A?B.ZIP     1     2     3", "     A?B.ZIP     3     4", "      C?.ZIP     2     3",
        "     D?E.ZIP     2     4"},
       5},
      {"a blank in front is part of the name",
       {{" FOO.ZIP", 1, 2}, {"FOO.ZIP", 1, 3}},
       {"     FOO.ZIP     1     2", "     FOO.ZIP     1     3"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListRun run;
    WriteListHeader(run.list);
    Record(run.list, c.calls);
    EXPECT_EQ(run.list.DupCount, c.tally);
    WriteListFooter(run.list);
    EXPECT_EQ(run.OnDisk(), CompleteList(c.lines, c.tally));
  }
}

// The scan skips a match when this query gives another first area than the
// match's, so that must mean that RecordDuplicate changes neither the lines
// nor the tally.
TEST(DupeList, ListedFirstAreaTellsWhichMatchesChangeNothing) {
  const struct {
    const char* name;
    std::uint16_t area;
    std::optional<std::uint32_t> first_area;
  } cases[] = {
      {"A\rB.ZIP", 2, 1}, {"A?B.ZIP", 3, {}}, {"A\nB.ZIP", 3, {}}, {"A\rB.ZIP", 1, 1},
      {"FOO", 2, 2},      {"FOO", 1, 2},      {"BAR", 2, {}},      {"foo", 1, {}},
  };
  ListRun run;
  WriteListHeader(run.list);
  Record(run.list, {{"A\rB.ZIP", 1, 2}, {"FOO", 2, 3}});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.area));
    EXPECT_EQ(ListedFirstArea(run.list, c.name), c.first_area);
    if (!c.first_area || *c.first_area == c.area) continue;
    const std::vector<std::string> lines = TextLines(run.list);
    RecordDuplicate(run.list, c.name, c.area, 9);
    EXPECT_EQ(TextLines(run.list), lines);
    EXPECT_EQ(run.list.DupCount, 2);
  }
}

// 41 matches with four-digit area numbers under a five-digit first area: a
// field is appended only while the whole of it fits in 255 characters, and
// every match counts.
TEST(DupeList, FullLineTakesOnlyWholeFields) {
  const struct {
    std::string name;
    std::size_t fields_kept;  // area fields after the first-area field
  } cases[] = {
      {"FULL.ZIP", 39},          // 12 + 40 * 6 = 252
      {"THIRTEEN.ZIP1", 39},     // 253
      {"SIXTEEN_LONG.ZIP", 38},  // 16 + 39 * 6 = 250; one more would make 256
  };
  // The scan records a name's later matches by its line, which must come to the same.
  for (const bool by_line : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (by_line ? " by line" : ""));
      ListRun run;
      WriteListHeader(run.list);
      std::string line = (c.name.size() < 12 ? std::string(12 - c.name.size(), ' ') : "") + c.name + " 65535";
      std::uint32_t line_index = kNotCounted;
      for (std::uint32_t k = 0; k < 41; ++k) {
        if (!by_line)
          RecordDuplicate(run.list, c.name, 65535, 1000 + k);
        else if (line_index == kNotCounted)
          line_index = RecordMatches(run.list, c.name, 65535, 1000 + k, 1);
        else
          RecordMatchesOnLine(run.list, line_index, 1000 + k, 1);
        if (k < c.fields_kept) line += "  " + std::to_string(1000 + k);
      }
      if (by_line) {
        EXPECT_EQ(line_index, 0u);  // the first data line
      }
      EXPECT_LE(line.size(), 255u);
      EXPECT_EQ(run.list.DupCount, 41);
      WriteListFooter(run.list);
      EXPECT_EQ(run.OnDisk(), CompleteList({line}, 41));
    }
}

// An area's field takes its digits, six at least: lines of areas on either
// side of each count of digits fill to just under 255 characters, and a
// line's width is the length of its text.
TEST(DupeList, FieldsOfEveryCountOfDigitsFillALine) {
  for (const std::uint32_t other :
       {999999u, 1000000u, 9999999u, 10000000u, 999999999u, 1000000000u, 4294967295u}) {
    SCOPED_TRACE(other);
    ListRun run;
    WriteListHeader(run.list);
    RecordMatches(run.list, "A.ZIP", 1, other, 300);
    const std::string line = TextLines(run.list).at(0);
    const std::size_t field = std::max<std::size_t>(std::to_string(other).size(), 6);
    EXPECT_LE(line.size(), 255u);
    EXPECT_GT(line.size() + field, 255u);
    EXPECT_EQ(line.size(), run.list.Lines[0].width);
  }
}

// k matches entered as one step leave the list and the tally as k single
// matches do: the fields that fit, every match counted, and nothing at all for
// a name listed under another first area.
TEST(DupeList, MatchesEnteredTogetherEqualSingleMatches) {
  struct Group {
    std::string name;
    std::uint32_t area, other;
    std::uint64_t count;
  };
  const std::vector<Group> groups[] = {
      {{"FOO.ZIP", 1, 2, 3}, {"FOO.ZIP", 1, 7, 2}, {"BAR.ARJ", 1, 7, 1}},
      {{"FOO.ZIP", 1, 2, 30}, {"FOO.ZIP", 1, 3, 30}, {"FOO.ZIP", 2, 3, 5}},
      {{"LONG_NAME_OF.ZIP", 4, 1000000, 50}, {"X", 4, 65538, 1}, {"X", 65537, 65538, 4}},
      {{"FOO.ZIP", 3, 5, 1}, {"FOO.ZIP", 5, 7, 100}},
  };
  for (const std::vector<Group>& calls : groups) {
    ListRun single, together;
    WriteListHeader(single.list);
    WriteListHeader(together.list);
    for (const Group& group : calls) {
      for (std::uint64_t k = 0; k < group.count; ++k)
        RecordDuplicate(single.list, group.name, group.area, group.other);
      RecordMatches(together.list, group.name, group.area, group.other, group.count);
    }
    EXPECT_EQ(TextLines(together.list), TextLines(single.list));
    EXPECT_EQ(together.list.DupCount, single.list.DupCount);
  }
}

// A long list's text is made in parts on a team's threads: the same bytes,
// lines in order, as one thread makes them. Names of every length and lines
// of one to many fields, so that parts differ in size.
TEST(DupeList, LongListMadeOnThreadsIsTheSameList) {
  ListRun alone, shared;
  TaskTeam team(4);
  shared.list.Team = &team;
  for (ListRun* run : {&alone, &shared}) {
    WriteListHeader(run->list);
    for (std::uint32_t k = 0; k < 30000; ++k) {
      const std::string name = "N" + std::to_string(k) + std::string(k % 17, 'X') + ".ZIP";
      RecordMatches(run->list, name, k % 300 + 1, 100000 + k, k % 7 + 1);
    }
    WriteListFooter(run->list);
  }
  EXPECT_EQ(shared.OnDisk(), alone.OnDisk());
  EXPECT_EQ(shared.list.DupCount, alone.list.DupCount);
}

// The lines are data: the name as stored, its first area and the areas of the
// fields the line takes; only their text shows names as written.
TEST(DupeList, LinesHoldNamesAsStoredAndTheAreasOfTheirFields) {
  ListRun run;
  WriteListHeader(run.list);
  const std::string odd("\0\r\n\x1A,\"", 6);
  Record(run.list, {{"FOO.ZIP", 1, 3}, {odd, 2, 4}, {"FOO.ZIP", 1, 4}, {"FOO.ZIP", 2, 5}, {"", 3, 70000}});
  ASSERT_EQ(run.list.Lines.size(), 3u);
  const struct {
    std::string name;
    std::uint32_t first_area;
    std::vector<std::uint32_t> areas;
    std::string text;
  } expected[] = {
      {"FOO.ZIP", 1, {3, 4}, "     FOO.ZIP     1     3     4"},
      {odd, 2, {4}, "      " + std::string(1, '\0') + "???,\"     2     4"},
      {"", 3, {70000}, "                 3 70000"},
  };
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(run.list.Lines[k].name, expected[k].name);
    EXPECT_EQ(run.list.Lines[k].first_area, expected[k].first_area);
    EXPECT_EQ(run.list.Lines[k].areas, expected[k].areas);
    EXPECT_EQ(TextLines(run.list)[k], expected[k].text);
  }
}

// A clock that stands still until the test moves it, and counts its reads.
struct TestClock {
  std::chrono::steady_clock::time_point now{};
  int reads = 0;
  ListClock Source() {
    return [this] {
      ++reads;
      return now;
    };
  }
};

std::size_t DataLinesOnDisk(const ListRun& run) {
  const std::string list = run.OnDisk();
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) - 5;
}

// Matches a quarter of a second apart: a changed list goes out with the first
// match a second or more after the last write-out, and a poll between matches
// writes it out when due too, but only when it changed.
TEST(DupeList, ChangedListIsWrittenOutEverySecond) {
  using std::chrono::milliseconds;
  const struct {
    milliseconds advance;
    bool match;  // else a WriteListOutWhenDue
    std::size_t on_disk;
  } steps[] = {
      {milliseconds(250), true, 0},  {milliseconds(250), true, 0},  {milliseconds(250), true, 0},
      {milliseconds(250), true, 4},  {milliseconds(250), true, 4},  {milliseconds(250), true, 4},
      {milliseconds(249), false, 4}, {milliseconds(251), false, 6}, {milliseconds(5000), false, 6},
      {milliseconds(0), true, 7},    {milliseconds(999), true, 7},  {milliseconds(1), false, 8},
  };
  TestClock clock;
  ListRun run;
  run.list.Now = clock.Source();
  WriteListHeader(run.list);
  int name = 0;
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(k);
    clock.now += steps[k].advance;
    if (steps[k].match) {
      RecordDuplicate(run.list, "F" + std::to_string(name++), 1, 2);
    } else {
      WriteListOutWhenDue(run.list);
    }
    EXPECT_EQ(DataLinesOnDisk(run), steps[k].on_disk);
  }
}

// While matches come densely the clock is read only every so many of them, at
// most 256, so the list still goes out within 256 matches of its second; as
// soon as they thin out the clock is read at every match again.
TEST(DupeList, DenseMatchesReadTheClockSeldomAndStillWriteEverySecond) {
  TestClock clock;
  ListRun run;
  run.list.Now = clock.Source();
  WriteListHeader(run.list);
  std::size_t names = 0;
  const auto match = [&] { RecordDuplicate(run.list, "F" + std::to_string(names++), 1, 2); };

  clock.reads = 0;
  for (int k = 0; k < 10'000; ++k) match();
  EXPECT_LE(clock.reads, 10'000 / 256 + 9);
  EXPECT_EQ(DataLinesOnDisk(run), 0u);

  clock.now += std::chrono::seconds(1);
  int until_written = 0;
  while (DataLinesOnDisk(run) == 0 && until_written <= 256) {
    match();
    ++until_written;
  }
  EXPECT_GE(until_written, 1);
  EXPECT_LE(until_written, 256);

  for (int k = 0; k < 256; ++k) {
    clock.now += std::chrono::milliseconds(2);
    match();
  }
  clock.reads = 0;
  for (int k = 0; k < 10; ++k) {
    clock.now += std::chrono::milliseconds(2);
    match();
  }
  EXPECT_EQ(clock.reads, 10);
  clock.now += std::chrono::seconds(1);
  match();
  EXPECT_EQ(DataLinesOnDisk(run), names);
}

// File operations whose writes take `cost` of the test clock's time, and
// that count the write-outs (renames).
struct SlowFiles : FileOps {
  explicit SlowFiles(TestClock& clock) : clock(clock) {}
  ssize_t SystemWrite(int fd, const void* buffer, size_t size) override {
    clock.now += cost;
    return FileOps::SystemWrite(fd, buffer, size);
  }
  int SystemRenameAt(int old_dir, const char* old_path, int new_dir, const char* new_path) override {
    ++write_outs;
    return FileOps::SystemRenameAt(old_dir, old_path, new_dir, new_path);
  }
  TestClock& clock;
  std::chrono::milliseconds cost{0};
  int write_outs = 0;
};

// A write-out is timed when all its forms are written, and the next one
// waits several times its cost when that is over a second, so slow
// write-outs take a small share of the run; quick ones still go every second.
TEST(DupeList, WriteOutsArePacedByTheirCost) {
  using std::chrono::milliseconds;
  const struct {
    milliseconds write_cost;        // of the list itself
    milliseconds after_write_cost;  // of the forms written after it
    int most_write_outs;            // over 60 s of matches every 100 ms
    int fewest_write_outs;
  } cases[] = {
      {milliseconds(0), milliseconds(0), 61, 59},
      {milliseconds(2000), milliseconds(0), 7, 4},
      {milliseconds(0), milliseconds(2000), 7, 4},
      {milliseconds(500), milliseconds(500), 15, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write_cost.count() + c.after_write_cost.count());
    TestClock clock;
    SlowFiles files(clock);
    ListRun run(files);
    run.list.Now = clock.Source();
    run.list.AfterWriteOut = [&](DupeList&) { clock.now += c.after_write_cost; };
    WriteListHeader(run.list);
    files.cost = c.write_cost;
    files.write_outs = 0;
    const auto start = clock.now;
    int name = 0;
    while (clock.now - start < std::chrono::seconds(60)) {
      clock.now += milliseconds(100);
      RecordDuplicate(run.list, "F" + std::to_string(name++), 1, 2);
    }
    EXPECT_LE(files.write_outs, c.most_write_outs);
    EXPECT_GE(files.write_outs, c.fewest_write_outs);
  }
}

// RunProgram calls WriteListOut at every end; what it leaves has no footer.
TEST(DupeList, EarlyEndLeavesTheListSoFar) {
  ListRun before_match;
  WriteListHeader(before_match.list);
  EXPECT_EQ(before_match.OnDisk(), HeaderBytes()) << "the header is on disk at once";
  WriteListOut(before_match.list);
  EXPECT_EQ(before_match.OnDisk(), HeaderBytes());

  ListRun after_match;
  WriteListHeader(after_match.list);
  Record(after_match.list, {{"FOO.ZIP", 1, 2}, {"FOO.ZIP", 1, 5}});
  WriteListOut(after_match.list);
  EXPECT_EQ(after_match.OnDisk(), HeaderBytes() + DataBytes({"     FOO.ZIP     1     2     5"}));
  EXPECT_FALSE(after_match.TempLeft());
}

TEST(DupeList, WriteListOutWithoutAListTouchesNothing) {
  ListRun run;
  board::WriteFile(run.dir / "VESTORN.LST", "an earlier run's list\x1A");
  WriteListOut(run.list);
  EXPECT_EQ(run.OnDisk(), "an earlier run's list\x1A");
  EXPECT_FALSE(run.TempLeft());
}

TEST(DupeList, UnchangedListIsNotWrittenAgain) {
  FaultyFileOps files;
  ListRun run(files);
  WriteListHeader(run.list);
  RecordDuplicate(run.list, "FOO.ZIP", 1, 2);
  WriteListFooter(run.list);
  int opens = files.Count(FileCall::Open);
  WriteListOut(run.list);
  EXPECT_EQ(files.Count(FileCall::Open), opens);
}

}  // namespace
}  // namespace qb::testing
