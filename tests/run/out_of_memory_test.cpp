// Running out of memory ends a run like any other run-time failure: report
// line "Runtime error 203 at <operation>.", exit status 203, the list as of the
// last recorded match, the terminal given back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "board_plan.h"
#include "captured_stream.h"
#include "file_helpers.h"
#include "list_check.h"
#include "platform/file_ops.h"
#include "program_run.h"
#include "run/long_options.h"
#include "sanitizers.h"

namespace {

// The allocation that fails: the n-th from arming on, counted down here. The
// sanitizers keep their own allocator, so there the test does not replace it.
// Atomic: the board is loaded on several threads.
std::atomic<long> allocations_left{-1};  // -1: never fail
std::atomic<long> allocations_made{0};

}  // namespace

#ifndef QB_UNDER_ASAN
// The library's operator delete frees with free(), so malloc() pairs with it.
void* operator new(std::size_t size) {
  ++allocations_made;
  if (allocations_left.load() >= 0 && allocations_left.fetch_sub(1) == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
#endif

namespace qb::testing {
namespace {

const std::string kOldList = "an older list\r\n";

struct Outcome {
  int status = -1;
  std::string report;
  bool restored = false;
  std::string list;
};

// One in-process run of the program on the board in `board_dir`; with
// `fail_at` >= 0 the allocation of that number (from 0) fails.
Outcome RunWithFailingAllocation(const std::string& board_dir, long fail_at) {
  ProgramRun run(board_dir);
  board::WriteFile(run.list_dir / "VESTORN.LST", kOldList);
  allocations_made = 0;
  allocations_left = fail_at;
  Outcome outcome;
  outcome.status = run.Run();
  allocations_left = -1;
  outcome.report = run.report;
  outcome.restored = run.recording->restored;
  outcome.list = run.List();
  return outcome;
}

TEST(OutOfMemory, AnyFailedAllocationEndsTheRunWith203) {
#ifdef QB_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers keep their own allocator";
#endif
  board::TempDir board_dir;
  board::WriteBoard(board::GenerateBoard({.areas = 8, .names = 12, .dupes = 0.5, .seed = 3}),
                    board_dir.Path());
  const Outcome clean = RunWithFailingAllocation(board_dir.Path(), -1);
  ASSERT_EQ(clean.status, 0) << clean.report;
  const long total = allocations_made;
  ParsedList clean_list;
  ASSERT_EQ(ParseList(clean.list, clean_list), "");

  int failed = 0;
  for (long n = 0; n < total; n += 1 + total / 300) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    const Outcome outcome = RunWithFailingAllocation(board_dir.Path(), n);
    EXPECT_TRUE(outcome.restored);
    if (outcome.status == 0) continue;  // an allocation whose failure is only a missed hint
    ++failed;
    ASSERT_EQ(outcome.status, 203) << outcome.report;
    EXPECT_EQ(outcome.report.rfind("Runtime error 203 at ", 0), 0u) << outcome.report;
    EXPECT_EQ(outcome.report.substr(outcome.report.size() - 2), ".\n") << outcome.report;
    // The list is the old one (the run failed before its header) or a state
    // the clean run's list passed through.
    if (outcome.list == kOldList) continue;
    ParsedList list;
    ASSERT_EQ(ParseList(outcome.list, list), "") << outcome.list;
    EXPECT_EQ(IsEarlierStateOf(list, clean_list), "");
  }
  EXPECT_GT(failed, 0);
}

// The report line names the stage the run was in: the scan tells the run each
// stage it begins, so a failure while reading the board and one while scanning
// the areas are told apart.
TEST(OutOfMemory, TheReportLineNamesTheStage) {
#ifdef QB_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers keep their own allocator";
#endif
  board::TempDir board_dir;
  board::WriteBoard(board::GenerateBoard({.areas = 4, .names = 6, .dupes = 0.5, .seed = 5}),
                    board_dir.Path());
  ASSERT_EQ(RunWithFailingAllocation(board_dir.Path(), -1).status, 0);
  const long total = allocations_made;
  std::set<std::string> stages;
  for (long n = 0; n < total; ++n) {
    const Outcome outcome = RunWithFailingAllocation(board_dir.Path(), n);
    const std::string start = "Runtime error 203 at ";
    if (outcome.status != 203 || outcome.report.rfind(start, 0) != 0 ||
        outcome.report.size() < start.size() + 2)
      continue;
    stages.insert(outcome.report.substr(start.size(), outcome.report.size() - start.size() - 2));
  }
  EXPECT_TRUE(stages.count("reading the board"));
  EXPECT_TRUE(stages.count("scanning the areas"));
}

// The command line and the files its options name are read before the run:
// memory that runs out there ends it with 203 too, never with an exception
// or an error of the command line.
TEST(OutOfMemory, AnyFailedAllocationOfTheOptionReadersEndsWith203) {
#ifdef QB_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers keep their own allocator";
#endif
  board::TempDir dir;
  board::WriteFile(dir / "patterns", "# old ones\n*.BAK\nREADME.*\n");
  board::WriteFile(dir / "dosbox.conf", "[autoexec]\nmount c /srv/dos/c\nmount d dos\n");
  board::WriteFile(dir / "old.json",
                   "{\"program\":\"quellbrand\",\"duplicates\":[{\"name\":\"A.ZIP\"},{\"name\":\"B.ZIP\"}]}");
  const std::vector<std::string> arguments = {"/S2",
                                              "--list=" + dir / "out.lst",
                                              "--json=" + dir / "out.json",
                                              "--csv=-",
                                              "--summary",
                                              "--exclude=X",
                                              "--exclude-from=" + dir / "patterns",
                                              "--dosbox-conf=" + dir / "dosbox.conf",
                                              "--since=" + dir / "old.json",
                                              "--skip-area=3,4"};
  const auto read = [&](long fail_at, std::string& answer) {
    CapturedStream out, err;
    allocations_made = 0;
    allocations_left = fail_at;
    CommandLine command_line = TakeLongOptions(arguments);
    ReadOptionFiles(SystemFileOps(), command_line);
    int status = 0;
    if (EndsBeforeRun(command_line)) status = AnswerCommandLine(command_line, out.Stream(), err.Stream());
    allocations_left = -1;
    std::string error;
    err.ReadInto(error);
    out.ReadInto(answer);
    answer += error;
    return status;
  };
  std::string answer;
  ASSERT_EQ(read(-1, answer), 0) << answer;
  const long total = allocations_made;
  int failed = 0;
  for (long n = 0; n < total; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    const int status = read(n, answer);
    if (status == 0) {
      EXPECT_EQ(answer, "");
      continue;
    }
    ++failed;
    EXPECT_EQ(status, 203) << answer;
    EXPECT_EQ(answer.rfind("Runtime error 203 at reading ", 0), 0u) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 2), ".\n") << answer;
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace qb::testing
