// Paths on Windows are the system's own: backslashes, drive letters and UNC
// names as the board has them, a drive that nothing maps the system's own,
// letter case left to the system, and the board's code page 437 bytes opening
// the names they stand for.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_plan.h"
#include "dupelist/list_writer.h"
#include "file_helpers.h"
#include "radata/host_path.h"
#include "radata/ra_files.h"
#include "radata/records.h"
#include "radata_fixture.h"

namespace qb::testing {
namespace {

TEST(WindowsPaths, AreTakenAsTheBoardHasThem) {
  const char* environment[] = {"QUELLBRAND_DRIVE_E=E:\\emu", nullptr};
  const struct {
    const char* dos;
    const char* directory;  // HostDirectory of it
  } cases[] = {
      {"C:\\RA", "C:\\RA\\"}, {"c:\\ra\\", "c:\\ra\\"},
      {"C:", "C:"},           {"C:RA", "C:RA\\"},
      {"D:/RA/", "D:/RA/"},   {"\\\\server\\share\\RA", "\\\\server\\share\\RA\\"},
      {"RA", "RA\\"},         {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostPath(c.dos, environment), c.dos);  // no drive is mapped
    EXPECT_EQ(HostDirectory(c.dos), c.directory) << c.dos;
    EXPECT_FALSE(UnmappedDrive(c.dos)) << c.dos;  // a drive is the system's own
  }
}

// A board in DOSBox on Windows: its CONFIG.RA says C:\RA\FILES while DOSBox's
// C: is D:\DOSBox\C. The drives map as on Linux, the option's table before
// the variable, with one delimiter between the root and the rest.
TEST(WindowsPaths, DrivesMapToHostDirectories) {
  const char* environment[] = {"QUELLBRAND_DRIVE_C=E:\\wrong", "QUELLBRAND_DRIVE_E=E:\\emu\\e\\",
                               "QUELLBRAND_DRIVE_G=", nullptr};
  DriveTable drives;
  *drives.Slot('c') = "D:\\DOSBox\\C";
  *drives.Slot('D') = "\\\\server\\dos\\";
  *drives.Slot('f') = "F:/emu/f";
  const struct {
    const char* dos;
    const char* host;
  } cases[] = {
      {"C:\\RA", "D:\\DOSBox\\C\\RA"},
      {"c:\\RA\\FILES\\", "D:\\DOSBox\\C\\RA\\FILES\\"},
      {"C:RA", "D:\\DOSBox\\C\\RA"},
      {"C:", "D:\\DOSBox\\C\\"},
      {"C:/RA", "D:\\DOSBox\\C/RA"},
      {"D:\\RA", "\\\\server\\dos\\RA"},
      {"E:\\RA", "E:\\emu\\e\\RA"},
      {"f:\\RA", "F:/emu/f\\RA"},
      {"G:\\RA", "G:\\RA"},  // an empty variable maps nothing
      {"H:\\RA", "H:\\RA"},
      {"\\\\server\\share\\RA", "\\\\server\\share\\RA"},
      {"RA\\C:", "RA\\C:"},
  };
  for (const auto& c : cases) {
    const std::string host = HostPath(c.dos, environment, drives);
    EXPECT_EQ(host, c.host) << c.dos;
    EXPECT_FALSE(UnmappedDrive(host)) << c.dos;
  }
}

TEST(WindowsPaths, OutputFilesSplitAtEitherDelimiter) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\out\\dupes.lst", "C:\\out", "dupes.lst"},
      {"C:\\dupes.lst", "C:\\", "dupes.lst"},
      {"\\dupes.lst", "\\", "dupes.lst"},
      {"\\\\server\\share\\d.lst", "\\\\server\\share", "d.lst"},
      {"out/d.lst", "out", "d.lst"},
      {"d.lst", ".", "d.lst"},
  };
  for (const auto& c : cases) {
    const OutputFile file = OutputFileForPath(c.path);
    EXPECT_EQ(file.directory, c.directory) << c.path;
    EXPECT_EQ(file.name, c.name) << c.path;
    EXPECT_EQ(file.temp_name, std::string(c.name) + ".$$$") << c.path;
  }
}

class WindowsBoardTest : public RaDataTest {};

TEST_F(WindowsBoardTest, PathsAreBuiltWithBackslashes) {
  board::BoardPlan plan;
  plan.file_database_path = dir / "FILES";
  plan.areas = {board::Area("ONE", {"A.ZIP"})};
  board::WriteBoard(plan, dir / "RA");
  for (const std::string& ra : {dir / "RA", dir / "RA" + "\\"}) {
    SCOPED_TRACE(ra);
    SetEnvironment({"RA=" + ra});
    LoadRaPaths(state);
    EXPECT_EQ(state.RaPath, dir / "RA" + "\\");
    EXPECT_EQ(state.IdxPath, dir / "FILES" + "\\Idx\\");
    EXPECT_EQ(IndexFilePath(state, 1), dir / "FILES/Idx/FDB1.Idx");
    std::optional<RecordFile> index = OpenIndexFile(state, 1);
    ASSERT_TRUE(index);
    EXPECT_FALSE(index->AtEnd());
  }
}

// The system matches names without regard to letter case, so the names as
// built open the files stored in lower case, and reports keep them as built.
TEST_F(WindowsBoardTest, LetterCaseIsTheSystemsAffair) {
  board::BoardPlan plan;
  plan.config.lower_case_name = true;
  plan.files_ra.lower_case_name = true;
  plan.lower_case_idx_dir = true;
  plan.areas = {board::Area("ONE", {"A.ZIP"})};
  plan.areas[0].index.lower_case_name = true;
  board::WriteBoard(plan, dir / "RA");
  SetEnvironment({"RA=" + dir / "RA"});
  LoadRaPaths(state);
  EXPECT_EQ(OpenAreaFile(state).Path(), dir / "RA/FILES.RA");
  std::optional<RecordFile> index = OpenIndexFile(state, 1);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->Path(), dir / "RA/Idx/FDB1.Idx");
  EXPECT_EQ(files.Count(FileCall::List), 0);  // no directory is searched
  EXPECT_EQ(recording->console_text, "");
}

// A board under a directory whose name has a letter beyond ASCII: RA and
// CONFIG.RA give it as its code page 437 byte (0x8E, 'Ä'), which opens the
// directory Windows names in UTF-16.
TEST_F(WindowsBoardTest, CodePage437NamesOpen) {
  board::BoardPlan plan;
  plan.areas = {board::Area("ONE", {"A.ZIP"})};
  board::WriteBoard(plan, dir / "plain");
  const std::string ra = dir / "R\x8E";
  board::WriteFile(dir / "plain/CONFIG.RA", board::ConfigRecordBytes(ra));
  namespace fs = std::filesystem;
  fs::rename(fs::path(dir / "plain"), fs::path(dir.Path()) / L"R\u00C4");
  SetEnvironment({"RA=" + ra});
  LoadRaPaths(state);
  EXPECT_EQ(state.IdxPath, ra + "\\Idx\\");
  EXPECT_EQ(OpenAreaFile(state).Path(), ra + "\\FILES.RA");
  EXPECT_TRUE(OpenIndexFile(state, 1));
  EXPECT_EQ(recording->console_text, "");
}

TEST_F(WindowsBoardTest, UncPathThatCannotBeOpenedEndsTheRun) {
  SetEnvironment({"RA=\\\\server\\share\\RA"});
  const RunEnd end = EndOf([&] { LoadRaPaths(state); });
  EXPECT_EQ(end.kind, EndKind::CannotOpen);
  EXPECT_EQ(end.status, kCannotOpenStatus);
  EXPECT_EQ(recording->console_text, "Cannot Open \\\\server\\share\\RA\\CONFIG.RA\r\n");
}

}  // namespace
}  // namespace qb::testing
