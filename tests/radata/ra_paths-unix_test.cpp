// Where the RA files are found: RA and the drive mapping, CONFIG.RA's
// file-database path, file names in another letter case, and the opens that
// end the run or only fail.
#include <cerrno>
#include <string>
#include <vector>

#include "board_plan.h"
#include "radata/host_path.h"
#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "radata_fixture.h"

namespace qb::testing {
namespace {

using board::Area;
using board::BoardPlan;
using board::WriteBoard;
using board::WriteFile;

// A mapped drive is replaced by its directory with exactly one slash between, whether or not the
// DOS path has a backslash after the colon or the variable ends in a slash. An empty variable
// counts as no mapping. A drive is recognized at the start of the path and only as a letter, so
// "1:" and a later "C:" pass through with just their backslashes turned.
TEST(HostPath, ReadsBackslashesAndMapsDrives) {
  const char* environment[] = {"QUELLBRAND_DRIVE_C=/srv/c", "QUELLBRAND_DRIVE_D=/srv/d/",
                               "QUELLBRAND_DRIVE_E=", nullptr};
  struct Case {
    const char* dos;
    const char* host;
  };
  for (const Case& c :
       {Case{"C:\\RA", "/srv/c/RA"}, Case{"c:\\RA\\", "/srv/c/RA/"}, Case{"C:RA", "/srv/c/RA"},
        Case{"C:", "/srv/c/"}, Case{"D:\\RA", "/srv/d/RA"}, Case{"D:RA", "/srv/d/RA"},
        Case{"E:\\RA", "E:/RA"}, Case{"F:\\RA", "F:/RA"}, Case{"\\\\host\\ra", "//host/ra"},
        Case{"1:\\RA", "1:/RA"}, Case{"RA\\C:", "RA/C:"}, Case{"", ""}}) {
    EXPECT_EQ(HostPath(c.dos, environment), c.host) << c.dos;
  }
}

// The options' table wins over the variable, letter by letter; what neither
// maps keeps its drive, and that is what the hint looks for.
TEST(HostPath, TheDriveTableComesBeforeTheVariables) {
  const char* environment[] = {"QUELLBRAND_DRIVE_C=/env/c", "QUELLBRAND_DRIVE_D=/env/d", nullptr};
  // Slots go by letter without regard to case: the one set through 'c' serves "C:\RA" and the one
  // set through 'E' serves "e:\RA".
  DriveTable drives;
  *drives.Slot('c') = "/opt/c";
  *drives.Slot('E') = "/opt/e/";
  struct Case {
    const char* dos;
    const char* host;
    char unmapped;
  };
  // C is in both places and takes the table's value, D falls through to its variable, and F is in
  // neither. An unmapped "f:" keeps its small letter in the path, but the drive is reported as a
  // capital.
  for (const Case& c :
       {Case{"C:\\RA", "/opt/c/RA", 0}, Case{"c:RA", "/opt/c/RA", 0}, Case{"D:\\RA", "/env/d/RA", 0},
        Case{"e:\\RA", "/opt/e/RA", 0}, Case{"F:\\RA", "F:/RA", 'F'}, Case{"f:", "f:", 'F'},
        Case{"\\RA", "/RA", 0}, Case{"RA", "RA", 0}, Case{"1:\\RA", "1:/RA", 0}}) {
    const std::string host = HostPath(c.dos, environment, drives);
    EXPECT_EQ(host, c.host) << c.dos;
    // UnmappedDrive is given the converted path, not the DOS one: a drive that was mapped has
    // already vanished from it. Here 0 stands for no unmapped drive.
    EXPECT_EQ(UnmappedDrive(host).value_or(0), c.unmapped) << c.dos;
  }
  // Anything but a letter has no slot, so a caller must test the pointer before storing through
  // it.
  EXPECT_EQ(drives.Slot('1'), nullptr);
}

class PathResolverTest : public RaDataTest {};

TEST_F(PathResolverTest, MatchesMissingComponentsWithoutRegardToCase) {
  // Several of these names differ in case alone, so the test needs a file system that keeps them
  // apart.
  for (const char* name : {"Data/config.ra", "Data/Config.RA", "Data/files.ra", "Data/FILES.ra",
                           "Data/FILES.RA", "Data/idx/fdb3.idx"}) {
    WriteFile(dir / name, "");
  }
  const std::string base = dir.Path() + "/";
  struct Case {
    std::string built;
    std::string found;
  };
  // A component that exists as spelled is taken as it is; otherwise the match that sorts first by
  // bytes wins, capitals before small letters: FILES.RA, then FILES.ra, then files.ra. If a
  // component has no match at all, the path comes back as built. The last case is cut at its NUL,
  // leaving "data/files.ra", whose file name then matches exactly.
  for (const Case& c : std::vector<Case>{
           {base + "Data/FILES.RA", base + "Data/FILES.RA"},    // exact wins
           {base + "DATA/Files.Ra", base + "Data/FILES.RA"},    // first by bytes among three
           {base + "data/CONFIG.RA", base + "Data/Config.RA"},  // 'C' sorts before 'c'
           {base + "DATA/IDX/FDB3.Idx", base + "Data/idx/fdb3.idx"},
           {base + "Data/NOPE.RA", base + "Data/NOPE.RA"},
           {base + "Nope/idx/FDB3.Idx", base + "Nope/idx/FDB3.Idx"},
           {"DATA/IDX/FDB3.IDX", "Data/idx/fdb3.idx"},  // relative to the current directory
           {std::string("data/files.ra\0/x", 16), "Data/files.ra"},
       }) {
    EXPECT_EQ(state.Paths.Resolve(files, c.built), c.found) << c.built;
  }
}

TEST_F(PathResolverTest, ListsEachDirectoryOnce) {
  WriteFile(dir / "idx/fdb1.idx", "");
  // This look lists the current directory, to find idx, and then idx itself; both listings are
  // kept from here on.
  state.Paths.Resolve(files, "IDX/FDB1.IDX");
  const int listed = files.Count(FileCall::List);
  WriteFile(dir / "idx/FDB2.IDX", "");
  // The directory is still corrected from its kept listing, but FDB2.IDX was created after idx was
  // listed, so the file name stays as asked for. A fresh listing would have given "idx/FDB2.IDX".
  EXPECT_EQ(state.Paths.Resolve(files, "IDX/fdb2.idx"), "idx/fdb2.idx");  // the listing is kept for the run
  EXPECT_EQ(files.Count(FileCall::List), listed);
}

// A directory that could not be listed for want of descriptors is listed
// again at the next look, and an open through it tells why it failed, so a
// loader may try again once descriptors are free; any other failure to list
// stands for the run.
TEST_F(PathResolverTest, AListingShortOfDescriptorsIsMadeAgain) {
  for (const int error : {EMFILE, ENFILE, EACCES}) {
    SCOPED_TRACE(error);
    // A board of its own for each, whose listings are not kept yet.
    BoardPlan plan;
    // The directory on disk is idx while IdxPath below says Idx, so the open cannot succeed
    // without a listing.
    plan.lower_case_idx_dir = true;
    plan.areas = {Area("ONE", {"A.ZIP"})};
    const std::string board = dir / std::to_string(error);
    WriteBoard(plan, board);
    state.IdxPath = board + "/Idx/";
    files.FailNth(FileCall::List, 1, error, "/" + std::to_string(error) + "/");
    // Cleared so that the value checked below can only come from the open.
    errno = 0;
    EXPECT_FALSE(OpenIndexFile(state, 1));
    // With EACCES the listing is given up, the name stays as built, and the open fails because no
    // such file exists. The two descriptor errors reach the caller unchanged.
    EXPECT_EQ(errno, error == EACCES ? ENOENT : error);
    // Only the first listing was made to fail. After EMFILE or ENFILE the second open lists again
    // and finds the file; after EACCES it does not.
    EXPECT_EQ(OpenIndexFile(state, 1).has_value(), error != EACCES);
  }
}

class LoadRaPathsTest : public RaDataTest {
 protected:
  // Replaces whatever areas the plan holds, but keeps its other settings. Unless the plan gives a
  // database path, CONFIG.RA records `directory` itself, so IdxPath later tells which board was
  // read.
  void WriteBoardIn(const std::string& directory, BoardPlan plan = {}) {
    plan.areas = {Area("ONE", {"A.ZIP"})};
    WriteBoard(plan, directory);
  }
};

TEST_F(LoadRaPathsTest, FormsRaPathFromTheVariable) {
  // One board in the current directory and one below it: if RA were ignored or misread, the first
  // would be loaded and IdxPath would show it.
  WriteBoardIn(dir.Path());
  WriteBoardIn(dir / "ra");
  std::string backslashed = dir.Path() + "/ra";
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const std::string ra = dir.Path() + "/ra/";
  struct Case {
    std::vector<std::string> environment;
    std::string ra_path;
  };
  // RA unset and RA empty both mean the current directory. In the other cases RaPath ends in
  // exactly one slash, whether the variable ended in a slash, a backslash or neither, and also
  // when a bare "X:" stands for the whole directory.
  for (const Case& c : std::vector<Case>{
           {{}, ""},
           {{"RA="}, ""},
           {{"RA=" + dir.Path() + "/ra"}, ra},
           {{"RA=" + ra}, ra},
           {{"RA=" + backslashed}, ra},
           {{"RA=" + backslashed + "\\"}, ra},
           {{"RA=X:\\ra", "QUELLBRAND_DRIVE_X=" + dir.Path()}, ra},
           {{"RA=x:ra\\", "QUELLBRAND_DRIVE_X=" + dir.Path()}, ra},
           {{"RA=X:", "QUELLBRAND_DRIVE_X=" + ra}, ra},
       }) {
    SCOPED_TRACE(c.environment.empty() ? "RA unset" : c.environment[0]);
    SetEnvironment(c.environment);
    LoadRaPaths(state);
    EXPECT_EQ(state.RaPath, c.ra_path);
    // With RaPath empty, IdxPath is still absolute here, since it comes from the path stored in
    // CONFIG.RA and not from RA.
    EXPECT_EQ(state.IdxPath, (c.ra_path.empty() ? dir.Path() + "/" : c.ra_path) + "Idx/");
  }
  EXPECT_EQ(recording->console_text, "");
}

TEST_F(LoadRaPathsTest, ConfigThatCannotBeOpenedEndsTheRun) {
  WriteBoardIn(dir / "ra");
  struct Case {
    std::vector<std::string> environment;
    std::string shown;
  };
  const std::string long_directory = dir.Path() + "/" + std::string(90, 'L');
  // The board in ra is out of reach in each case: the current directory has no CONFIG.RA of its
  // own, and an unmapped X: does not lead to it. After a bare "X:" no slash is put in before the
  // file name.
  for (const Case& c : std::vector<Case>{
           {{}, "CONFIG.RA"},
           {{"RA=X:\\ra"}, "X:/ra/CONFIG.RA"},  // no mapping for X
           {{"RA=X:"}, "X:CONFIG.RA"},
           {{"RA=" + dir.Path() + "\\nope\\"}, dir.Path() + "/nope/CONFIG.RA"},
           {{"RA=" + long_directory}, long_directory + "/CONFIG.RA"},  // shown whole
       }) {
    SCOPED_TRACE(c.shown);
    // The recording gathers the text of all cases, so it is emptied before each one.
    recording->console_text.clear();
    SetEnvironment(c.environment);
    const RunEnd end = EndOf([&] { LoadRaPaths(state); });
    EXPECT_EQ(end.kind, EndKind::CannotOpen);
    EXPECT_EQ(end.status, kCannotOpenStatus);
    EXPECT_EQ(recording->console_text, "Cannot Open " + c.shown + "\r\n");
  }
}

TEST_F(LoadRaPathsTest, ReadsTheFirstWholeRecordOfConfig) {
  SetEnvironment({"RA=" + dir.Path()});
  struct Case {
    std::size_t cut;
    std::size_t extra;
    int status;  // 0: read
  };
  // The file sizes are 6330, 0, 6331 and 12679 bytes. One byte short of a record fails like an
  // empty file, with code 100, while a second record and 17 stray bytes after the first do no
  // harm.
  for (const Case& c : {Case{1, 0, 100}, Case{6331, 0, 100}, Case{0, 0, 0}, Case{0, 6331 + 17, 0}}) {
    SCOPED_TRACE(std::to_string(6331 - c.cut + c.extra) + " bytes");
    BoardPlan plan;
    plan.config.cut = c.cut;
    plan.config.extra = c.extra;
    WriteBoardIn(dir.Path(), plan);
    if (c.status == 0) {
      LoadRaPaths(state);
      EXPECT_EQ(state.IdxPath, dir.Path() + "/Idx/");
    } else {
      const RunEnd end = EndOf([&] { LoadRaPaths(state); });
      EXPECT_EQ(end.status, c.status);
      EXPECT_EQ(end.report, "Runtime error 100 at reading " + dir.Path() + "/CONFIG.RA.");
    }
  }
}

// CONFIG.RA is written alone, with none of the directories it names: forming IdxPath does not
// require them to exist.
TEST_F(LoadRaPathsTest, FormsIdxPathFromTheFileDatabasePath) {
  struct Case {
    std::string database;
    std::vector<std::string> environment;
    std::string idx_path;
  };
  // A slash goes before "Idx/" unless the path is empty or already ends in a slash or a colon, so
  // "C:" gives "C:Idx/". 255 characters is the longest path a length byte can describe.
  for (const Case& c : std::vector<Case>{
           {"", {}, "Idx/"},
           {"C:\\BBS\\FILES", {"QUELLBRAND_DRIVE_C=/srv/c"}, "/srv/c/BBS/FILES/Idx/"},
           {"C:\\BBS\\FILES\\", {"QUELLBRAND_DRIVE_C=/srv/c"}, "/srv/c/BBS/FILES/Idx/"},
           {"C:\\BBS", {}, "C:/BBS/Idx/"},
           {"C:", {}, "C:Idx/"},
           {"db", {}, "db/Idx/"},
           {std::string(255, 'p'), {}, std::string(255, 'p') + "/Idx/"},  // never cut
       }) {
    SCOPED_TRACE(c.database);
    WriteFile("CONFIG.RA", board::ConfigRecordBytes(c.database));
    SetEnvironment(c.environment);
    LoadRaPaths(state);
    EXPECT_EQ(state.IdxPath, c.idx_path);
  }
}

TEST_F(LoadRaPathsTest, FindsFilesStoredInLowerCase) {
  BoardPlan plan;
  plan.file_database_path_given = true;  // empty: Idx below the current directory
  plan.config.lower_case_name = true;
  plan.files_ra.lower_case_name = true;
  plan.lower_case_idx_dir = true;
  // Only the third area has a file, so an index that is not at its end proves that the right one
  // was opened.
  plan.areas = {Area("ONE"), Area("TWO"), Area("THREE", {"A.ZIP"})};
  plan.areas[2].index.lower_case_name = true;
  WriteBoard(plan, dir.Path());

  LoadRaPaths(state);
  EXPECT_EQ(state.IdxPath, "Idx/");
  RecordFile areas = OpenAreaFile(state);
  // The file on disk is files.ra; the path kept for reports is the one asked for, not the one
  // found.
  EXPECT_EQ(areas.Path(), "FILES.RA");
  std::optional<RecordFile> index = OpenIndexFile(state, 3);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->Path(), "Idx/FDB3.Idx");  // reports name the file as built
  EXPECT_FALSE(index->AtEnd());
  EXPECT_EQ(recording->console_text, "");
}

TEST_F(LoadRaPathsTest, AreaAndIndexOpens) {
  BoardPlan plan;
  plan.files_ra.missing = true;
  plan.areas = {Area("ONE", {"A.ZIP"}), Area("TWO")};
  plan.areas[1].index.missing = true;
  WriteBoard(plan, dir.Path());
  // Succeeds although FILES.RA is missing, because loading the paths reads CONFIG.RA alone.
  LoadRaPaths(state);

  EXPECT_EQ(IndexFileName(1), "FDB1.Idx");
  EXPECT_EQ(IndexFileName(65535), "FDB65535.Idx");
  EXPECT_TRUE(OpenIndexFile(state, 1));
  EXPECT_FALSE(OpenIndexFile(state, 2));  // writes nothing: the caller reports
  EXPECT_EQ(recording->console_text, "");

  // A missing index file gives an empty result, but a missing area file ends the run and writes
  // its own message.
  const RunEnd end = EndOf([&] { OpenAreaFile(state); });
  EXPECT_EQ(end.kind, EndKind::CannotOpen);
  EXPECT_EQ(end.status, kCannotOpenStatus);
  EXPECT_EQ(recording->console_text, "Cannot Open FILES.RA\r\n");

  // A refusal other than "not there" is not looked up again in another case.
  WriteFile("FILES.RA", board::AreaRecordBytes("ONE"));
  files.FailNth(FileCall::Open, 1, EACCES);
  // The count must not move: the exact name is tried first, and EACCES ends the run without a
  // search for other spellings.
  const int listed = files.Count(FileCall::List);
  EXPECT_EQ(EndOf([&] { OpenAreaFile(state); }).status, kCannotOpenStatus);
  EXPECT_EQ(files.Count(FileCall::List), listed);
}

}  // namespace
}  // namespace qb::testing
