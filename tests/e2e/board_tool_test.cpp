// quellbrand-mkboard as a sysop runs it: its help and version, and the
// generated DOS board (a stored drive path, lower-case files) that the
// program then reads through --drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_exists.h"
#include "file_helpers.h"
#include "platform/native_path.h"
#include "process.h"

namespace {

using qb::board::TempDir;
using qb::testing::ProcessResult;
using qb::testing::RunProgramBinary;

// Both tests start real programs in a temporary directory and judge them from outside, by exit
// status, the two output streams and the files left behind. The first walks a table of command
// lines that print a text and stop. The second is a chain: the tool writes a board, its files are
// checked, and then the scanner reads the same board through a drive mapping, so a failed
// generation ends the test at once.
ProcessResult Mkboard(const std::vector<std::string>& arguments, const std::string& directory,
                      const std::vector<std::string>& environment = {}) {
  return RunProgramBinary(QUELLBRAND_MKBOARD, arguments, directory, environment);
}

TEST(BoardTool, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* out_starts;
    const char* err_starts;
  } cases[] = {
      {{"--help"}, 0, "usage: quellbrand-mkboard", ""},
      {{"-h"}, 0, "usage: quellbrand-mkboard", ""},
      {{"--version"}, 0, "quellbrand-mkboard 2.0.0", ""},
      {{"-V"}, 0, "quellbrand-mkboard 2.0.0", ""},
      {{}, 2, "", "usage: quellbrand-mkboard"},
      {{"--help", "x"}, 2, "", "usage: quellbrand-mkboard"},
      {{"--frobnicate", "x"}, 2, "", "usage: quellbrand-mkboard"},
  };
  for (const auto& c : cases) {
    // front() needs at least one element, so the case without arguments gets a name of its own.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const ProcessResult result = Mkboard(c.arguments, dir.Path());
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.standard_output.rfind(c.out_starts, 0), 0u) << result.standard_output;
    EXPECT_EQ(result.standard_error.rfind(c.err_starts, 0), 0u) << result.standard_error;
    // An empty expected start matches any text, since rfind("", 0) gives 0; a success therefore
    // needs this further check of standard error.
    if (c.status == 0) {
      EXPECT_EQ(result.standard_error, "");
    }
  }
  const std::string help = Mkboard({"--help"}, dir.Path()).standard_output;
  for (const char* part : {"database=PATH", "case=upper|lower", "--version", "QUELLBRAND_DRIVE_X"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  // end - at is a line's length without its line end, so 79 columns pass and 80 fail.
  for (std::size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
}

// A realistic DOS board: CONFIG.RA names C:\RA\FILES, every file is stored in
// lower case, and QUELLBRAND_DRIVE_C tells the tool where drive C: is.
TEST(BoardTool, GeneratesABoardStoredTheDosWay) {
  if (qb::kDosPathsAreNative) GTEST_SKIP() << "drive letters are the system's own";
  TempDir dir;
  const std::string c = dir / "c";
  const ProcessResult made =
      Mkboard({"--generate", "areas=6,names=20,dupes=0.5,database=C:\\RA\\FILES,case=lower", c + "/RA"},
              dir.Path(), {"QUELLBRAND_DRIVE_C=" + c});
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;
  for (const char* name : {"RA/config.ra", "RA/files.ra", "RA/FILES/idx/fdb1.idx"})
    EXPECT_TRUE(qb::testing::FileExists(dir / (std::string("c/") + name))) << name;
  EXPECT_EQ(qb::board::ReadFile(dir / "c/RA/config.ra").substr(3089, 12),
            "\x0B"
            "C:\\RA\\FILES");

  const ProcessResult run =
      qb::testing::RunQuellbrand({"--drive=c=" + c, "--summary"}, dir.Path(), {"RA=C:\\RA"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_NE(run.standard_output.find(" scanned, 0 skipped, "), std::string::npos) << run.standard_output;
  EXPECT_NE(qb::board::ReadFile(dir / "VESTORN.LST").find("Duplicates Found"), std::string::npos);
}

// A generator option the tool cannot take is a bad command line (status 2),
// given apart or joined to --generate; nothing is written.
TEST(BoardTool, BadGeneratorOptionsAreABadCommandLine) {
  TempDir dir;
  for (const char* bad : {"areas=0", "areas=x", "areas=65536", "foo=1", "names=", "dupes=2", "seed=-",
                          "case=mixed", "areas=2,case=", "areas"}) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(bad) + (joined ? " joined" : " apart"));
      const std::vector<std::string> arguments =
          joined ? std::vector<std::string>{std::string("--generate=") + bad, dir / "board"}
                 : std::vector<std::string>{"--generate", bad, dir / "board"};
      const ProcessResult refused = Mkboard(arguments, dir.Path());
      EXPECT_EQ(refused.exit_status, 2);
      EXPECT_EQ(refused.standard_error.rfind("quellbrand-mkboard: ", 0), 0u) << refused.standard_error;
      EXPECT_NE(refused.standard_error.find("Try 'quellbrand-mkboard --help'."), std::string::npos);
      EXPECT_FALSE(qb::testing::FileExists(dir / "board"));
    }
  }
  // An option that only begins like --generate is no option of the tool's.
  EXPECT_EQ(Mkboard({"--generated", dir / "board"}, dir.Path()).exit_status, 2);
  // A description that cannot be read stays the tool's own error.
  EXPECT_EQ(Mkboard({dir / "missing.txt", dir / "board"}, dir.Path()).exit_status, 1);
}

}  // namespace
