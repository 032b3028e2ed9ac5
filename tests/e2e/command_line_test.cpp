// The long options end to end: the real program on a small board, headless,
// each command line's list, outputs and files compared with what it must give.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "list_check.h"
#include "list_lines.h"
#include "process.h"

namespace {

using Json = nlohmann::json;
using qb::board::Area;
using qb::board::AreaPlan;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::testing::Line;
using qb::testing::ListOf;
using qb::testing::ProcessResult;

// Except for help and version, each case writes a small board into a fresh temporary directory,
// runs the program in a directory beside it and compares exit status, both output streams, the
// list's exact text and the names of the files left. RunOn does these steps for the table of
// comparison options; tests that need further directories or an earlier list do them by hand. The
// order matters: board, directories and earlier files must stand before the run. Expected lists
// are built with ListOf from lines, each a name with its area numbers, and a tally.
std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  // A directory that cannot be opened gives the empty set, just as an empty one does.
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

// ASSERT_TRUE returns from the function it stands in, so it needs one that returns void; RunOn,
// which returns a value, could not use it directly. A failure ends this helper only, and the
// caller goes on. A directory that already exists also fails, as create_directory then returns
// false.
void MakeDirectory(const std::string& path) {
  ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
}

// The board in <dir>/board, the program run in <dir>/work.
struct BoardRun {
  TempDir dir;
  ProcessResult result;
  std::string Work() const { return dir / "work"; }
  // Reads from the work directory, not from the board.
  std::string Read(const std::string& name) const { return qb::board::ReadFile(Work() + "/" + name); }
};

std::unique_ptr<BoardRun> RunOn(const BoardPlan& plan, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& work_files = {}) {
  auto run = std::make_unique<BoardRun>();
  qb::board::WriteBoard(plan, run->dir / "board");
  MakeDirectory(run->Work());
  for (const std::string& name : work_files)
    qb::board::WriteFile(run->Work() + "/" + name, "earlier " + name);
  // The / binds tighter than the +, so the board's path is built first and "RA=" is put in front
  // of it.
  run->result = qb::testing::RunQuellbrand(arguments, run->Work(), {"RA=" + run->dir / "board"});
  return run;
}

// Areas count from 1 in the expected lists. README.TXT stands in 1, 3 and 4 but in small letters
// in 2, and BAR.ARJ is spelled three ways, so both show what --ignore-case changes. FOO.ARJ in
// area 4 meets the FOO.ZIP entries only under /NOEXT. TWO.DOC has no partner in any case.
BoardPlan SmallBoard() {
  BoardPlan plan;
  plan.areas = {Area("Uploads", {"FOO.ZIP", "README.TXT", "Bar.Arj", "ONE.DOC"}),
                Area("Games", {"FOO.ZIP", "readme.txt", "BAR.ARJ", "TWO.DOC"}),
                Area("Misc", {"FOO.ZIP", "README.TXT", "bar.arj", "ONE.DOC"}),
                Area("Docs", {"FOO.ARJ", "README.TXT"})};
  return plan;
}

TEST(CommandLine, LongOptionsChooseWhatIsCompared) {
  // The first number is the area whose entry opened the line, the others are the areas where it
  // was met again. A full scan looks only at later areas, while /S3 also looks back, which gives
  // {3, 1, 2} for FOO.ZIP.
  const std::vector<std::string> plain = {Line("FOO.ZIP", {1, 2, 3}), Line("README.TXT", {1, 3, 4}),
                                          Line("ONE.DOC", {1, 3})};
  const struct {
    std::vector<std::string> arguments;
    // With --ignore-case, README.TXT of area 1 meets 2, 3 and 4. The readme.txt of area 2 is
    // another spelling, so it gets its own line with 3 and 4 only. The bar.arj of area 3 gets
    // none, as no later area holds that name.
    std::vector<std::string> lines;
    // One for each area after the first on every line: FOO.ZIP in three areas gives 2, README.TXT
    // 2 and ONE.DOC 1, so the plain run has 5.
    int tally;
  } cases[] = {
      {{}, plain, 5},
      {{"--no-screen"}, plain, 5},
      {{"/NOEXT", "--no-screen"},
       {Line("FOO.ZIP", {1, 2, 3, 4}), Line("README.TXT", {1, 3, 4}), Line("ONE.DOC", {1, 3})},
       6},
      // Names meet whatever their case; each line still goes by the entry's own name.
      {{"--ignore-case"},
       {Line("FOO.ZIP", {1, 2, 3}), Line("README.TXT", {1, 2, 3, 4}), Line("Bar.Arj", {1, 2, 3}),
        Line("ONE.DOC", {1, 3}), Line("readme.txt", {2, 3, 4}), Line("BAR.ARJ", {2, 3})},
       11},
      {{"/noext", "--ignore-case"},
       {Line("FOO.ZIP", {1, 2, 3, 4}), Line("README.TXT", {1, 2, 3, 4}), Line("Bar.Arj", {1, 2, 3}),
        Line("ONE.DOC", {1, 3}), Line("readme.txt", {2, 3, 4}), Line("BAR.ARJ", {2, 3})},
       12},
      // A pattern matches the whole name in any case; excluded names are never compared.
      {{"--exclude=readme.*"}, {Line("FOO.ZIP", {1, 2, 3}), Line("ONE.DOC", {1, 3})}, 3},
      {{"--exclude=?NE.*", "--exclude", "*.zip"}, {Line("README.TXT", {1, 3, 4})}, 2},
      {{"--exclude=FOO"}, plain, 5},
      {{"--exclude=*.ZIP", "/NOEXT"}, {Line("README.TXT", {1, 3, 4}), Line("ONE.DOC", {1, 3})}, 3},
      {{"--ignore-case", "--exclude=b*"},
       {Line("FOO.ZIP", {1, 2, 3}), Line("README.TXT", {1, 2, 3, 4}), Line("ONE.DOC", {1, 3}),
        Line("readme.txt", {2, 3, 4})},
       8},
      // A skipped area is an unused slot: not scanned and never a partner.
      {{"--skip-area=2"},
       {Line("FOO.ZIP", {1, 3}), Line("README.TXT", {1, 3, 4}), Line("ONE.DOC", {1, 3})},
       4},
      {{"/S3", "--skip-area", "2"},
       {Line("FOO.ZIP", {3, 1}), Line("README.TXT", {3, 1, 4}), Line("ONE.DOC", {3, 1})},
       4},
      {{"--skip-area=2", "/S2"}, {}, 0},
      {{"--skip-area=1,4", "--skip-area=9"}, {Line("FOO.ZIP", {2, 3})}, 1},
      // After "--" nothing is a long option; the DOS rules ignore what is no switch.
      {{"--", "--ignore-case", "/S3"},
       {Line("FOO.ZIP", {3, 1, 2}), Line("README.TXT", {3, 1, 4}), Line("ONE.DOC", {3, 1})},
       5},
  };
  for (const auto& c : cases) {
    std::string title;
    for (const std::string& argument : c.arguments) title += " " + argument;
    SCOPED_TRACE(title);
    const auto run = RunOn(SmallBoard(), c.arguments);
    EXPECT_EQ(run->result.exit_status, 0);
    EXPECT_EQ(run->result.standard_output, "");
    EXPECT_EQ(run->result.standard_error, "");
    // The whole file is compared, so line order, header and footer count too. A run without
    // matches must still write its list, with no lines and a tally of 0.
    EXPECT_EQ(run->Read("VESTORN.LST"), ListOf(c.lines, c.tally));
    // The list must be the only file, so a temporary file left behind fails the case.
    EXPECT_EQ(FilesIn(run->Work()), std::set<std::string>{"VESTORN.LST"});
  }
}

TEST(CommandLine, ListGoesWhereItIsToldToGo) {
  // RunOn is not used here because the reports directory must exist before the program starts.
  auto run = std::make_unique<BoardRun>();
  qb::board::WriteBoard(SmallBoard(), run->dir / "board");
  MakeDirectory(run->Work());
  MakeDirectory(run->dir / "reports");
  // The relative path is taken from the work directory, so ../reports is the directory made beside
  // it.
  run->result = qb::testing::RunQuellbrand({"--list", "../reports/dupes.lst", "/S4"}, run->Work(),
                                           {"RA=" + run->dir / "board"});
  EXPECT_EQ(run->result.exit_status, 0) << run->result.standard_error;
  // With --list given, no VESTORN.LST may appear under the usual name either.
  EXPECT_EQ(FilesIn(run->Work()), std::set<std::string>{});
  EXPECT_EQ(FilesIn(run->dir / "reports"), std::set<std::string>{"dupes.lst"});
  EXPECT_EQ(qb::board::ReadFile(run->dir / "reports/dupes.lst"), ListOf({Line("README.TXT", {4, 1, 3})}, 2));
}

// Help and version read nothing and write nothing: an empty directory, no RA.
TEST(CommandLine, HelpAndVersionNeedNothing) {
  // The fourth case shows that a shortened --he is accepted and that help wins over an unknown
  // option after it.
  const struct {
    std::vector<std::string> arguments;
    const char* starts;
  } cases[] = {
      {{"--help"}, "Usage: quellbrand [OPTION]..."},
      {{"-h"}, "Usage: quellbrand [OPTION]..."},
      {{"/?"}, "Usage: quellbrand [OPTION]..."},
      {{"/S3", "--he", "--frobnicate"}, "Usage: quellbrand [OPTION]..."},
      {{"--version"}, "quellbrand 2.0.0\n"},
      {{"-V", "/NOEXT"}, "quellbrand 2.0.0\n"},
  };
  std::string help;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    TempDir dir;
    const ProcessResult result = qb::testing::RunQuellbrand(c.arguments, dir.Path(), {});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output.rfind(c.starts, 0), 0u) << result.standard_output;
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{});
    // Only the help text starts with 'U'. The first one is kept and every later spelling must
    // print the same text; the checks after the loop then read that copy.
    if (c.starts[0] == 'U') {
      if (help.empty()) help = result.standard_output;
      EXPECT_EQ(result.standard_output, help);
    }
  }
  // Both interfaces, the environment and the exit statuses, each line within 80 columns.
  for (const char* part : {"/NOEXT",
                           "/S<n>",
                           "--list=FILE",
                           "--json=FILE",
                           "--csv=FILE",
                           "--no-screen",
                           "--ignore-case",
                           "--exclude=PATTERN",
                           "--exclude-from=FILE",
                           "--skip-area=N",
                           "--drive=X=DIR",
                           "--dosbox-conf=FILE",
                           "--summary",
                           "--since=OLD.json",
                           "RA ",
                           "QUELLBRAND_DRIVE_X",
                           "QUELLBRAND_THREADS",
                           "TERM",
                           "NO_COLOR",
                           "Exit status:",
                           " 6,",
                           " 8,",
                           " 17,",
                           "131",
                           "128+n",
                           "203",
                           "255"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  // Steps from line end to line end; a last line without one would not be measured.
  for (std::size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(end - at, 79u) << help.substr(at, end - at);

  TempDir dir;
  const std::string version = qb::testing::RunQuellbrand({"--version"}, dir.Path(), {}).standard_output;
  EXPECT_NE(version.find("MIT"), std::string::npos) << version;
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2) << version;
}

// A bad command line: the GNU message, status 2, and the earlier list and
// every other file left as they were.
TEST(CommandLine, ErrorsEndBeforeAnythingIsWritten) {
  // Neither patterns nor nowhere is ever created, so those cases fail as missing, while "." and
  // sub/ fail as directories. The last case names one file in two spellings, out and ./out, which
  // must be seen as the same.
  const struct {
    std::vector<std::string> arguments;
    // Only the part that differs; the program's name and the hint to --help are added in the
    // comparison.
    std::string message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"/S2", "--list"}, "option '--list' requires an argument"},
      {{"--json"}, "option '--json' requires an argument"},
      {{"--ignore-case=yes"}, "option '--ignore-case' doesn't allow an argument"},
      {{"--skip-area=x"}, "--skip-area: invalid area number 'x'"},
      {{"--skip-area", "2,0"}, "--skip-area: invalid area number '0'"},
      {{"--exclude-from=patterns"}, "--exclude-from: cannot read 'patterns': No such file or directory"},
      {{"--list=."}, "--list: cannot write '.': Is a directory"},
      {{"--list", "sub/"}, "--list: cannot write 'sub/': Is a directory"},
      {{"--json=nowhere/x.json"}, "--json: cannot write 'nowhere/x.json': No such file or directory"},
      {{"--json=-", "--csv=-"}, "--json and --csv cannot both go to standard output"},
      {{"--list=out", "--csv=./out"}, "--csv: './out' is also the --list file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto run = std::make_unique<BoardRun>();
    qb::board::WriteBoard(SmallBoard(), run->dir / "board");
    MakeDirectory(run->Work());
    MakeDirectory(run->Work() + "/sub");
    // A known text at the default list's place, so that a list emptied or replaced too early is
    // noticed.
    qb::board::WriteFile(run->Work() + "/VESTORN.LST", "earlier list");
    run->result = qb::testing::RunQuellbrand(c.arguments, run->Work(), {"RA=" + run->dir / "board"});
    EXPECT_EQ(run->result.exit_status, 2);
    EXPECT_EQ(run->result.standard_output, "");
    EXPECT_EQ(run->result.standard_error, "quellbrand: " + c.message + "\nTry 'quellbrand --help'.\n");
    // The extra parentheses keep the comma between the names from splitting the macro's arguments.
    // The set also proves that no file named out was made, although --list=out alone could have
    // been written.
    EXPECT_EQ(FilesIn(run->Work()), (std::set<std::string>{"VESTORN.LST", "sub"}));
    EXPECT_EQ(run->Read("VESTORN.LST"), "earlier list");
  }
}

}  // namespace
