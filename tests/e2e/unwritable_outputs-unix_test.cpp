// The real program with outputs it cannot write: a file-size limit, a closed
// or broken standard error or standard output, a directory where the list
// should go. None of them may kill the program by a signal or change what
// its exit status says, and no VESTORN.$$$ may stay behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "long_board.h"
#include "process.h"

namespace qb::testing {
namespace {

constexpr char kHeaderEnd[] = "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----\r\n";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(UnwritableOutputs, EndWithTheStatusOfWhatHappened) {
  // Two areas sharing 400 names: a list of about 10 KB.
  const board::BoardPlan big = LongBoard(2, 400, 0);
  // FOO.ZIP in areas 1 and 2, and area 3's index missing: a "Cannot Open "
  // line that ends the run after the list has its first line.
  board::BoardPlan missing;
  missing.areas = {board::Area("ONE", {"FOO.ZIP"}), board::Area("TWO", {"FOO.ZIP"}), board::Area("THREE")};
  missing.areas[2].index.missing = true;
  board::BoardPlan small;
  small.areas = {board::Area("ONE", {"FOO.ZIP"}), board::Area("TWO", {"FOO.ZIP"})};

  const struct {
    const char* title;
    const board::BoardPlan& plan;
    std::vector<std::string> arguments;
    ChildSetup setup;
    std::function<void(const std::string& dir)> prepare;
    int status;
    const char* report;  // on standard output when captured ("" for none)
    const char* list_tail;
  } cases[] = {
      // SIGXFSZ would kill the program and leave a torn VESTORN.$$$; ignored,
      // the write that passes the limit fails with EFBIG.
      {"file-size limit of 8 KB",
       big,
       {},
       {Stream::Captured, Stream::Captured, 8192},
       nullptr,
       101,
       "Runtime error 101 at writing VESTORN.$$$.\n",
       kHeaderEnd},
      // The console line is dropped; the status still tells.
      {"closed standard error",
       missing,
       {},
       {Stream::Captured, Stream::Closed, -1},
       nullptr,
       1,
       "",
       "     FOO.ZIP     1     2\r\n"},
      {"standard error a pipe nobody reads",
       missing,
       {},
       {Stream::Captured, Stream::BrokenPipe, -1},
       nullptr,
       1,
       "",
       "     FOO.ZIP     1     2\r\n"},
      // The report line is lost, not the status (SIGPIPE would make it 141).
      {"standard output a pipe nobody reads",
       small,
       {"/S3"},
       {Stream::BrokenPipe, Stream::Captured, -1},
       nullptr,
       100,
       "",
       kHeaderEnd},
      {"closed standard output",
       small,
       {"/S3"},
       {Stream::Closed, Stream::Captured, -1},
       nullptr,
       100,
       "",
       kHeaderEnd},
      // A directory in the list's place is refused with the command line,
      // before anything is read or written.
      {"a directory named VESTORN.LST",
       small,
       {},
       {},
       [](const std::string& dir) { mkdir((dir + "/VESTORN.LST").c_str(), 0755); },
       2,
       "",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    board::TempDir dir;
    board::WriteBoard(c.plan, dir / "ra");
    if (c.prepare) c.prepare(dir.Path());
    const ProcessResult result = RunQuellbrand(c.arguments, dir.Path(), {"RA=" + (dir / "ra")}, c.setup);
    EXPECT_EQ(result.exit_status, c.status) << result.standard_output << result.standard_error;
    EXPECT_EQ(result.standard_output, c.report);
    EXPECT_FALSE(FileExists(dir / "VESTORN.$$$"));
    if (c.list_tail != nullptr) {
      const std::string list = board::ReadFile(dir / "VESTORN.LST");
      EXPECT_TRUE(EndsWith(list, c.list_tail)) << list;
    }
  }
}

}  // namespace
}  // namespace qb::testing
