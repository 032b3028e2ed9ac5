// An output whose path names one of the program's open descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, a link to one) is written through
// that descriptor like "-", and nothing under /dev is replaced. Run as root in
// a mount namespace of the test's own, on a /dev of its own, so the machine's
// /dev is never at stake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "board_plan.h"
#include "file_helpers.h"
#include "process.h"

namespace qb::testing {
namespace {

// Each case a line: its name, then the command that runs the program ($Q)
// with its redirections; the script notes each one's exit status.
const char kCases[] = R"(
mount --make-rprivate / && mount -t tmpfs devices /dev || exit 77
ln -s /proc/self/fd /dev/fd
for n in 0:stdin 1:stdout 2:stderr; do ln -s "/proc/self/fd/${n%%:*}" "/dev/${n#*:}"; done
run() { name=$1; shift; sh -c "$*"; echo "$name $?" >> statuses; }
run stdout '"$Q" --json=/dev/stdout > stdout.json'
run fd '"$Q" --csv=/dev/fd/1 > fd.csv'
run proc '"$Q" --json=/proc/self/fd/3 3> proc.json'
run stderr '"$Q" --json=/dev/stderr 2> stderr.json'
ln -s /proc/self/fd/1 own-link
run own-link '"$Q" --json=own-link > own-link.json'
run list '"$Q" --list=/dev/fd/4 4> list.lst'
echo first > append.json
run append '"$Q" --json=/dev/stdout >> append.json'
run new '"$Q" --json=/dev/new.json'
readlink /dev/stdout > stdout-link
readlink own-link > own-link-target
rm /dev/stdout && echo old > /dev/stdout
run regular '"$Q" --json=/dev/stdout > regular.json'
cat /dev/stdout > stdout-content
ls -a /dev > dev-listing
)";

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST(DescriptorTargets, AreWrittenThroughAndDevIsNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const std::vector<std::string> path = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  if (RunProgramBinary("/bin/sh", {"-c", "unshare -m true"}, "/", path).exit_status != 0)
    GTEST_SKIP() << "unshare -m is not permitted here";
  board::TempDir dir;
  board::BoardPlan plan;
  plan.areas = {board::Area("One", {"FOO.ZIP", "BAR.ZIP"}), board::Area("Two", {"FOO.ZIP"})};
  board::WriteBoard(plan, dir / "ra");
  const ProcessResult result =
      RunProgramBinary("/bin/sh", {"-c", "exec unshare -m /bin/sh -c \"$1\"", "sh", kCases}, dir.Path(),
                       {path[0], "RA=" + dir / "ra", std::string("Q=") + QUELLBRAND_BINARY});
  if (result.exit_status == 77) GTEST_SKIP() << "no tmpfs can be mounted on /dev here";
  ASSERT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(board::ReadFile(dir / "statuses"),
            "stdout 0\nfd 0\nproc 0\nstderr 0\nown-link 0\nlist 0\nappend 0\nnew 2\nregular 0\n");
  const std::string json = "{\"program\":\"quellbrand\"";
  for (const char* file : {"stdout.json", "proc.json", "own-link.json", "regular.json"})
    EXPECT_TRUE(StartsWith(board::ReadFile(dir / file), json)) << file;
  // Standard error has the console's closing line too.
  EXPECT_NE(board::ReadFile(dir / "stderr.json").find(json), std::string::npos);
  EXPECT_TRUE(StartsWith(board::ReadFile(dir / "fd.csv"), "name,")) << board::ReadFile(dir / "fd.csv");
  EXPECT_NE(board::ReadFile(dir / "list.lst").find("FOO.ZIP"), std::string::npos);
  // Appended to, as the shell opened it.
  EXPECT_TRUE(StartsWith(board::ReadFile(dir / "append.json"), "first\n" + json));
  // The links are links still, and /dev holds nothing new.
  EXPECT_EQ(board::ReadFile(dir / "stdout-link"), "/proc/self/fd/1\n");
  EXPECT_EQ(board::ReadFile(dir / "own-link-target"), "/proc/self/fd/1\n");
  EXPECT_EQ(board::ReadFile(dir / "stdout-content"), "old\n");
  const std::string listing = board::ReadFile(dir / "dev-listing");
  EXPECT_EQ(listing.find("new.json"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("$$$"), std::string::npos) << listing;
}

}  // namespace
}  // namespace qb::testing
