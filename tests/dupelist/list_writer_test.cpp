/*
 * Runs the list's write-out over file operations that store less than asked, checking that partial
 * writes still yield the whole list and that a write storing nothing ends the run.
 */
#include "dupelist/list_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "faulty_file_ops.h"
#include "list_fixture.h"
#include "platform/run_end.h"

namespace qb::testing {
namespace {

// Passes at most `limit` bytes to each write; 0 stores nothing at all.
class TrickleFileOps : public FileOps {
 public:
  explicit TrickleFileOps(size_t limit) : limit_(limit) {}

 protected:
  ssize_t SystemWrite(int fd, const void* buffer, size_t size) override {
    // A 0 is returned without calling the system, so no error code comes with it.
    return limit_ == 0 ? 0 : FileOps::SystemWrite(fd, buffer, std::min(size, limit_));
  }

 private:
  size_t limit_;
};

TEST(ListWriter, ShortWritesAreCompleted) {
  // The 26-byte FOO.ZIP line alone needs at least four writes of 7 bytes, each resuming where the
  // last stopped.
  TrickleFileOps files(7);
  ListRun run(files);
  WriteListHeader(run.list);
  RecordDuplicate(run.list, "FOO.ZIP", 1, 2);
  WriteListFooter(run.list);
  EXPECT_EQ(run.OnDisk(), CompleteList({"     FOO.ZIP     1     2"}, 1));
}

TEST(ListWriter, WriteThatStoresNothingIsAShortWrite) {
  ListRun run;
  board::WriteFile(run.dir / "VESTORN.LST", "previous");
  TrickleFileOps files(0);
  run.list.Files = &files;
  try {
    // The header goes to disk at once, so the failure already comes here.
    WriteListHeader(run.list);
    ADD_FAILURE() << "the write-out did not fail";
  } catch (const RunEnd& end) {
    // The same report as for a full disk.
    EXPECT_EQ(end.report, "Runtime error 101 at writing VESTORN.$$$.");
    EXPECT_EQ(end.status, 101);
  }
  EXPECT_EQ(run.OnDisk(), "previous");
  EXPECT_FALSE(run.TempLeft());
}

}  // namespace
}  // namespace qb::testing
