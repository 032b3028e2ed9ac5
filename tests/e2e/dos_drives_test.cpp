// A board that runs in DOSBox, read from the host: its CONFIG.RA says
// C:\RA\FILES, and the emulator's C: is a directory of the host. --drive,
// --dosbox-conf and QUELLBRAND_DRIVE_C map it on Linux and on Windows alike,
// each with the host's own paths; the hint at a drive that nothing maps names
// what was tried.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "list_lines.h"
#include "platform/native_path.h"
#include "process.h"

namespace {

using qb::board::Area;
using qb::board::TempDir;
using qb::testing::ProcessResult;

// <dir>/c is the emulator's C:, holding RA\CONFIG.RA, RA\FILES.RA and
// RA\FILES\Idx; the configuration names C:\RA\FILES. Runs start in <dir>/work.
struct EmulatedBoard {
  TempDir dir;
  EmulatedBoard() {
    qb::board::BoardPlan plan;
    plan.areas = {Area("Uploads", {"FOO.ZIP", "A.TXT"}), Area("Games", {"FOO.ZIP"})};
    qb::board::WriteBoard(plan, dir / "c/RA/FILES");
    qb::board::WriteFile(dir / "c/RA/CONFIG.RA", qb::board::ConfigRecordBytes("C:\\RA\\FILES"));
    std::filesystem::rename(dir / "c/RA/FILES/FILES.RA", dir / "c/RA/FILES.RA");
    std::filesystem::remove(dir / "c/RA/FILES/CONFIG.RA");
    std::filesystem::create_directories(dir / "work");
  }
  ProcessResult Run(const std::vector<std::string>& arguments,
                    std::vector<std::string> environment = {}) const {
    environment.push_back("RA=C:\\RA");
    return qb::testing::RunQuellbrand(arguments, dir / "work", environment);
  }
};

std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = qb::kPathDelimiter;
  return path;
}

TEST(DosDrives, MapTheEmulatorsDriveToAHostDirectory) {
  EmulatedBoard board;
  const std::string c = board.dir / "c";
  // Quoted, as a path with blanks would have to be.
  qb::board::WriteFile(board.dir / "emu/absolute.conf", "[sdl]\r\n[autoexec]\r\nmount c \"" + c + "\"\r\n");
  qb::board::WriteFile(board.dir / "emu/relative.conf",
                       "[autoexec]\n@MOUNT C " + Native("../c") + " -t dir\n");
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  } cases[] = {
      {{"--drive=C=" + c}, {}},
      {{"--drive", "c=" + c + qb::kPathDelimiter}, {}},
      {{"--dosbox-conf=" + board.dir / "emu/absolute.conf"}, {}},
      {{"--dosbox-conf", Native("../emu/relative.conf")}, {}},
      {{}, {"QUELLBRAND_DRIVE_C=" + c}},
      {{"--drive=C=" + c}, {"QUELLBRAND_DRIVE_C=" + board.dir / "nowhere"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.arguments.empty() ? k.environment.front() : k.arguments.back());
    const ProcessResult result = board.Run(k.arguments, k.environment);
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(qb::board::ReadFile(board.dir / "work/VESTORN.LST"),
              qb::testing::ListOf({qb::testing::Line("FOO.ZIP", {1, 2})}, 1));
  }
  // The paths shown are built from the mapped drive with this system's delimiter.
  const ProcessResult missing = board.Run({"--drive=C=" + board.dir / "nowhere"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.standard_error, "Cannot Open " + board.dir / "nowhere/RA/CONFIG.RA" + "\n");
}

// A given --dosbox-conf that mounts no C: is named in the hint with the line
// it lacks, and not offered again.
TEST(DosDrives, HintNamesTheConfigurationThatMountsNoSuchDrive) {
  if (qb::kDosPathsAreNative) GTEST_SKIP() << "a drive that nothing maps is the system's own";
  EmulatedBoard board;
  qb::board::WriteFile(board.dir / "work/dosbox.conf",
                       "[autoexec]\nmount d /srv/d\nimgmount c /srv/hd.img\n");
  qb::board::WriteFile(board.dir / "work/empty.conf", "");
  const struct {
    std::vector<std::string> arguments;
    std::string hint;
  } cases[] = {
      {{"--dosbox-conf=dosbox.conf"},
       "quellbrand: drive C: is not mapped: dosbox.conf mounts no C:; add 'mount c DIR' to its [autoexec] "
       "section, or use --drive=C=DIR or QUELLBRAND_DRIVE_C\n"},
      {{"--drive=D=/srv/d", "--dosbox-conf", "empty.conf"},
       "quellbrand: drive C: is not mapped: empty.conf mounts no C:; add 'mount c DIR' to its [autoexec] "
       "section, or use --drive=C=DIR or QUELLBRAND_DRIVE_C\n"},
      {{},
       "quellbrand: drive C: is not mapped; use --drive=C=DIR, --dosbox-conf=FILE or QUELLBRAND_DRIVE_C\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.hint);
    const ProcessResult result = board.Run(k.arguments);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, "Cannot Open C:/RA/CONFIG.RA\n" + k.hint);
  }
}

}  // namespace
