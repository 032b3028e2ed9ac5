// The real program with every kind of thing standing where an output goes,
// and several runs sharing one directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "list_check.h"
#include "long_board.h"
#include "process.h"

namespace qb::testing {
namespace {

// KindName uses a value as an index into its names, so the order here and there must match:
// CharDevice is 7 and names[7] is "character device". A new kind also needs a case in Make and a
// row in the table of the first test.
enum class Kind {
  Missing,
  Regular,
  Link,
  FifoWithReader,
  FifoWithoutReader,
  Socket,
  Directory,
  CharDevice,
  BlockDevice
};

const char* KindName(Kind kind) {
  static const char* const names[] = {"missing",     "regular file", "link",      "FIFO with a reader",
                                      "FIFO alone",  "socket",       "directory", "character device",
                                      "block device"};
  return names[static_cast<int>(kind)];
}

// lstat looks at the link itself, so a link that is still there gives S_IFLNK and not its target's
// type. 0 stands for nothing there and equals no type that the tests expect.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Makes `kind` at `path`; gives a descriptor to keep open (a FIFO's reader,
// a socket), or -1.
int Make(Kind kind, const std::string& path, const std::string& dir) {
  switch (kind) {
    case Kind::Missing:
      return -1;
    case Kind::Regular:
      board::WriteFile(path, "old\n");
      return -1;
    case Kind::Link:
      // The target has a text of its own, so that the test can tell a replaced link from one that
      // was written through.
      board::WriteFile(dir + "/target", "not yours\n");
      EXPECT_EQ(::symlink((dir + "/target").c_str(), path.c_str()), 0);
      return -1;
    case Kind::FifoWithReader:
    case Kind::FifoWithoutReader:
      EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
      // Without O_NONBLOCK this open would wait for a writer, and the program that writes is
      // started only after Make returns.
      return kind == Kind::FifoWithReader ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    case Kind::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      // bind creates the socket file at the path. Nothing listens on it.
      EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      return fd;
    }
    case Kind::Directory:
      EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
      return -1;
    case Kind::CharDevice:
      // A private node with the numbers of the null device.
      EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
      return -1;
    case Kind::BlockDevice:
      // A loop device's numbers; nothing may open it.
      EXPECT_EQ(::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 250)), 0);
      return -1;
  }
  return -1;
}

// Reads until end of file or an error. On the FIFO's non-blocking reader the end comes only when
// no writer has it open, so this is called after the program has exited. Until then the document
// waits in the FIFO, which the small board's output has to fit.
std::string Drain(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

// Looks at the entries of `dir` itself, not below it, and finds ".$$$" anywhere in their paths.
bool TemporaryFileLeft(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().string().find(".$$$") != std::string::npos) return true;
  return false;
}

// One name in two areas gives exactly one duplicate, the count that the FIFO check looks for in
// the list's footer.
board::BoardPlan SmallBoard() {
  board::BoardPlan plan;
  plan.areas = {board::Area("ONE", {"FOO.ZIP"}), board::Area("TWO", {"FOO.ZIP"})};
  return plan;
}

// For each output and each kind of place: the status, what stands there
// afterwards, what a FIFO's reader got, and no temporary file left.
TEST(OutputPlaces, EachKindIsWrittenAsItAllowsOrRefused) {
  // Three outcomes: a missing, regular or linked place ends as a regular file, a FIFO with a
  // reader and a character device are written in place and keep their type, and the rest are
  // refused with status 2 and left standing.
  const struct {
    Kind kind;
    int status;
    mode_t after;  // what stands in the place afterwards
  } kinds[] = {
      {Kind::Missing, 0, S_IFREG},
      {Kind::Regular, 0, S_IFREG},
      {Kind::Link, 0, S_IFREG},
      {Kind::FifoWithReader, 0, S_IFIFO},
      {Kind::FifoWithoutReader, 2, S_IFIFO},
      {Kind::Socket, 2, S_IFSOCK},
      {Kind::Directory, 2, S_IFDIR},
      {Kind::CharDevice, 0, S_IFCHR},
      {Kind::BlockDevice, 2, S_IFBLK},
  };
  const struct {
    const char* option;  // empty: the default VESTORN.LST
    const char* shows;   // what the document starts with
  } outputs[] = {{"", "Quellbrand v2.00"},
                 {"--list=", "Quellbrand v2.00"},
                 {"--json=", "{\"program\":\"quellbrand\""},
                 {"--csv=", "name,area,area_name,first_area"}};
  const bool root = ::geteuid() == 0;
  for (const auto& output : outputs) {
    for (const auto& k : kinds) {
      // Making device nodes needs root's privileges, so other users skip these two kinds.
      if ((k.kind == Kind::CharDevice || k.kind == Kind::BlockDevice) && !root) continue;
      const std::string option = output.option;
      SCOPED_TRACE((option.empty() ? std::string("VESTORN.LST") : option) + " " + KindName(k.kind));
      board::TempDir dir;
      board::WriteBoard(SmallBoard(), dir / "ra");
      // Without an option the run gets no arguments and writes its default list into its working
      // directory, so the obstacle must have that name.
      const std::string name = option.empty() ? "VESTORN.LST" : "out";
      const std::string path = dir / name;
      // Stays open until the checks are done: with its reader closed, the FIFO would be the case
      // without a reader.
      const int held = Make(k.kind, path, dir.Path());
      std::vector<std::string> arguments;
      if (!option.empty()) arguments.push_back(option + path);
      const ProcessResult result = RunQuellbrand(arguments, dir.Path(), {"RA=" + (dir / "ra")});

      EXPECT_EQ(result.exit_status, k.status) << result.standard_error;
      EXPECT_EQ(ModeOf(path), k.after);
      if (k.status == 2) {
        EXPECT_NE(result.standard_error.find("cannot write"), std::string::npos) << result.standard_error;
        // A refused --list, --json or --csv must not leave a default list behind either. For the
        // default list itself the name is taken by the obstacle, so the check does not apply.
        EXPECT_FALSE(FileExists(dir / "VESTORN.LST") && name != "VESTORN.LST");
      }
      if (k.kind == Kind::Link) {
        EXPECT_EQ(board::ReadFile(dir / "target"), "not yours\n");
      }
      if (k.after == S_IFREG) {
        EXPECT_EQ(board::ReadFile(path).rfind(output.shows, 0), 0u);
      }
      if (k.kind == Kind::FifoWithReader) {
        // Once, complete, at the end.
        const std::string got = Drain(held);
        EXPECT_EQ(got.rfind(output.shows, 0), 0u) << got;
        // The search starts at 1 to pass over the heading at 0; a second heading would mean that
        // the document was written twice.
        EXPECT_EQ(got.find(output.shows, 1), std::string::npos) << got;
        // Only the two list outputs start with 'Q'; JSON and CSV have no such footer.
        if (output.shows[0] == 'Q') {
          EXPECT_NE(got.find("1 Duplicates Found"), std::string::npos);
        }
      }
      EXPECT_FALSE(TemporaryFileLeft(dir.Path()));
      if (held >= 0) ::close(held);
    }
  }
}

TEST(OutputPlaces, NoOutputNamesAnotherOnesTemporaryFile) {
  // The third case names no list, so it clashes with the default VESTORN.LST. The fourth gives two
  // outputs the same file.
  const struct {
    std::vector<std::string> arguments;
  } cases[] = {
      {{"--list=o.lst", "--json=o.lst.$$$"}},
      {{"--json=o.json.$$$", "--csv=o.json"}},
      {{"--csv=VESTORN.$$$"}},
      {{"--list=o.lst", "--csv=o.lst"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
    board::TempDir dir;
    board::WriteBoard(SmallBoard(), dir / "ra");
    const ProcessResult result = RunQuellbrand(c.arguments, dir.Path(), {"RA=" + (dir / "ra")});
    EXPECT_EQ(result.exit_status, 2) << result.standard_error;
    EXPECT_FALSE(FileExists(dir / "VESTORN.LST"));
    EXPECT_FALSE(TemporaryFileLeft(dir.Path()));
  }
}

TEST(OutputPlaces, StandardOutputClosedAtStartIsRefused) {
  for (const char* option : {"--json=-", "--csv=-"}) {
    SCOPED_TRACE(option);
    board::TempDir dir;
    board::WriteBoard(SmallBoard(), dir / "ra");
    ChildSetup setup;
    // With descriptor 1 free, the next file opened would get that number, and a document meant for
    // standard output could land in it.
    setup.standard_output = Stream::Closed;
    const ProcessResult result = RunQuellbrand({option}, dir.Path(), {"RA=" + (dir / "ra")}, setup);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.standard_error.find("standard output is closed"), std::string::npos)
        << result.standard_error;
    EXPECT_FALSE(FileExists(dir / "VESTORN.LST"));
  }
}

// Three runs at once in one directory, again and again, while a reader reads
// the list: every run ends well and every read finds a whole list.
TEST(OutputPlaces, RunsSharingADirectoryNeverTearTheList) {
  board::TempDir dir;
  board::WriteBoard(LongBoard(150, 300, 5), dir / "ra");
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  // Only the reader thread touches this until it is joined, so it needs no lock.
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (!done) {
      // Before the first list appears there is nothing to check, and such turns do not count as
      // reads.
      if (!FileExists(dir / "VESTORN.LST")) continue;
      const std::string list = board::ReadFile(dir / "VESTORN.LST");
      ParsedList parsed;
      // An empty answer from ParseList counts as a whole list. At most three torn ones are kept
      // for the failure message.
      if (!ParseList(list, parsed).empty() && torn.size() < 3) torn.push_back(list);
      ++reads;
    }
  });
  for (int round = 0; round < 15; ++round) {
    // Sized before the threads start and not resized, so each thread's reference to its own
    // element stays valid.
    std::vector<ProcessResult> results(3);
    std::vector<std::thread> runs;
    for (auto& result : results)
      runs.emplace_back([&] {
        result = RunQuellbrand({"--json=o.json", "--csv=o.csv"}, dir.Path(), {"RA=" + (dir / "ra")});
      });
    for (std::thread& run : runs) run.join();
    for (const ProcessResult& result : results)
      EXPECT_EQ(result.exit_status, 0) << result.standard_output << result.standard_error;
  }
  done = true;
  reader.join();
  // Without a single read the check for torn lists would pass without having tested anything.
  EXPECT_GT(reads.load(), 0);
  // The message is evaluated only on failure, so front() is not called on an empty vector.
  EXPECT_TRUE(torn.empty()) << torn.front();
  EXPECT_FALSE(TemporaryFileLeft(dir.Path()));
}

}  // namespace
}  // namespace qb::testing
