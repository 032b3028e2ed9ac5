// Running out of address space ends a run with report code 203 too: a real
// limit set by the shell (POSIX), on the program itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board_plan.h"
#include "file_helpers.h"
#include "list_check.h"
#include "process.h"
#include "sanitizers.h"

namespace qb::testing {
namespace {

// A real limit on the address space, on a board whose sparse index holds
// more empty records than the limit leaves room for.
TEST(OutOfMemory, AddressSpaceLimitGivesTheReportLine) {
#ifdef QB_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers need far more address space than the limit";
#else
  board::TempDir board_dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("One", {"FOO.ZIP"}), board::Area("Two", {"FOO.ZIP"})};
  board::WriteBoard(plan, board_dir.Path());
  // 1 GiB of empty records: 26 million of them, four bytes each in memory.
  const std::string index = board_dir / "Idx/FDB2.Idx";
  ASSERT_EQ(truncate(index.c_str(), 41L * 26'000'000), 0);
  board::TempDir run_dir;
  const ProcessResult result =
      RunProgramBinary("/bin/sh", {"-c", "ulimit -v 60000 && exec \"$0\"", QUELLBRAND_BINARY}, run_dir.Path(),
                       {"RA=" + board_dir.Path(), "PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.exit_status, 203) << result.standard_output << result.standard_error;
  EXPECT_EQ(result.standard_output, "Runtime error 203 at reading the board.\n");
  // The header was written before the board was read.
  ParsedList list;
  EXPECT_EQ(ParseList(board::ReadFile(run_dir / "VESTORN.LST"), list), "");
  EXPECT_TRUE(list.has_header);
  EXPECT_FALSE(list.has_footer);
#endif
}

// An option file that the limit leaves no room for, read before anything of
// the run: the report line names it.
TEST(OutOfMemory, AddressSpaceLimitWhileReadingAnOptionFile) {
#ifdef QB_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers need far more address space than the limit";
#else
  board::TempDir run_dir;
  for (const char* option : {"--since", "--exclude-from"}) {
    SCOPED_TRACE(option);
    const ProcessResult result =
        RunProgramBinary("/bin/sh",
                         {"-c", "ulimit -v 60000 && exec \"$0\" \"$@\"", QUELLBRAND_BINARY, "--summary",
                          std::string(option) + "=/dev/zero"},
                         run_dir.Path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(result.exit_status, 203) << result.standard_output << result.standard_error;
    EXPECT_EQ(result.standard_output, "Runtime error 203 at reading /dev/zero.\n");
    EXPECT_EQ(result.standard_error, "");
  }
#endif
}

}  // namespace
}  // namespace qb::testing
