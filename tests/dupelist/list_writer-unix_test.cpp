// The list writer's failures as POSIX reports them, and links planted in the
// list's place. (On Windows a refused rename is tried again while a reader
// holds the list; the Windows file tests cover that.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dupelist/list_writer.h"
#include "faulty_file_ops.h"
#include "list_fixture.h"
#include "platform/run_end.h"

namespace qb::testing {
namespace {

// A failed write-out ends the run with its report line and keeps the last
// list that reached the disk, with no VESTORN.$$$ beside it (a stale one that
// could not be removed stays as it was).
TEST(ListWriter, FailedWriteOutKeepsThePreviousList) {
  struct Failure {
    FileCall call;
    int nth;
    int error;
  };
  const struct {
    std::vector<Failure> failures;
    bool stale;  // a VESTORN.$$$ of an earlier run stands
    const char* report;
    int status;
  } cases[] = {
      {{{FileCall::Open, 1, ENOENT}}, false, "Runtime error 002 at opening the directory of VESTORN.LST.", 2},
      {{{FileCall::Unlink, 1, EACCES}}, true, "Runtime error 005 at deleting VESTORN.$$$.", 5},
      {{{FileCall::Open, 2, EACCES}}, false, "Runtime error 005 at creating VESTORN.$$$.", 5},
      // The stale copy is opened to see whether a live run holds its lock.
      {{{FileCall::Open, 3, EACCES}}, true, "Runtime error 005 at deleting VESTORN.$$$.", 5},
      {{{FileCall::Open, 4, EACCES}}, true, "Runtime error 005 at creating VESTORN.$$$.", 5},
      // A read-only directory refuses the removal of a file that is not there
      // too; the report names the creation.
      {{{FileCall::Unlink, 1, EROFS}, {FileCall::Open, 2, EROFS}},
       false,
       "Runtime error 150 at creating VESTORN.$$$.",
       150},
      {{{FileCall::Write, 1, ENOSPC}}, false, "Runtime error 101 at writing VESTORN.$$$.", 101},
      {{{FileCall::Write, 1, EIO}}, false, "Runtime error 162 at writing VESTORN.$$$.", 162},
      {{{FileCall::FSync, 1, EIO}}, false, "Runtime error 162 at flushing VESTORN.$$$.", 162},
      {{{FileCall::Close, 1, EIO}}, false, "Runtime error 162 at closing VESTORN.$$$.", 162},
      {{{FileCall::Rename, 1, EACCES}}, false, "Runtime error 005 at renaming VESTORN.$$$.", 5},
  };
  const std::string stale = "from an earlier run";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    FaultyFileOps files;
    ListRun run(files);
    WriteListHeader(run.list);
    RecordDuplicate(run.list, "FOO.ZIP", 1, 2);
    WriteListOut(run.list);
    const std::string previous = run.OnDisk();
    ASSERT_EQ(previous, HeaderBytes() + DataBytes({"     FOO.ZIP     1     2"}));

    RecordDuplicate(run.list, "BAR.ZIP", 1, 3);
    if (c.stale) board::WriteFile(run.dir / "VESTORN.$$$", stale);
    for (const Failure& failure : c.failures) files.FailNth(failure.call, failure.nth, failure.error);
    try {
      WriteListFooter(run.list);
      ADD_FAILURE() << "the write-out did not fail";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, EndKind::Failure);
      EXPECT_EQ(end.report, c.report);
      EXPECT_EQ(end.status, c.status);
    }
    EXPECT_EQ(run.OnDisk(), previous);
    if (run.TempLeft()) {
      EXPECT_TRUE(c.stale);
      EXPECT_EQ(board::ReadFile(run.dir / "VESTORN.$$$"), stale);
    }

    // The end of the run does not try again over the failure.
    WriteListOut(run.list);
    EXPECT_EQ(run.OnDisk(), previous);
  }
}

// A link planted under either name is replaced, never written through.
TEST(ListWriter, PlantedLinksAreNotFollowed) {
  for (const char* planted : {"VESTORN.$$$", "VESTORN.LST"}) {
    SCOPED_TRACE(planted);
    ListRun run;
    board::WriteFile(run.dir / "target", "not yours");
    ASSERT_EQ(::symlink((run.dir / "target").c_str(), (run.dir / planted).c_str()), 0);

    WriteListHeader(run.list);
    WriteListFooter(run.list);

    EXPECT_EQ(board::ReadFile(run.dir / "target"), "not yours");
    struct stat status {};
    ASSERT_EQ(::lstat((run.dir / "VESTORN.LST").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(run.OnDisk(), CompleteList({}, 0));
    EXPECT_FALSE(run.TempLeft());
  }
}

}  // namespace
}  // namespace qb::testing
