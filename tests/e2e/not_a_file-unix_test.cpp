// A board file that is no regular file: a directory, a FIFO, a socket or a
// device stands where CONFIG.RA, FILES.RA or an index should be. Each may open
// (a FIFO without a writer would block the open for good, a device reads as
// empty or endless), but none holds records, so each is a file that cannot be
// opened: its "Cannot Open " line, and the end that file's failed open has.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "process.h"

namespace qb::testing {
namespace {

bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);  // the socket file stays
  return bound;
}

TEST(NotAFile, ABoardFileThatIsNoRegularFileCannotBeOpened) {
  const struct {
    const char* kind;
    std::function<bool(const std::string&)> make;
  } kinds[] = {
      {"directory", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }},
      {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
      {"socket", MakeSocket},
      {"/dev/zero", [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
      {"/dev/urandom", [](const std::string& path) { return symlink("/dev/urandom", path.c_str()) == 0; }},
  };
  const struct {
    const char* file;
    const char* list;  // the list's last line, "" for no list
  } roles[] = {
      // No list is created without CONFIG.RA.
      {"CONFIG.RA", ""},
      // The header only, with no footer.
      {"FILES.RA", "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----\r\n"},
      // The scanned area's own index: that area is skipped and the run ends
      // normally, with the status of a failed open.
      {"Idx/FDB1.Idx", "1 Duplicates Found\r\n\r\n"},
  };
  for (const auto& kind : kinds) {
    for (const auto& role : roles) {
      SCOPED_TRACE(std::string(kind.kind) + " as " + role.file);
      board::TempDir dir;
      board::BoardPlan plan;
      plan.areas = {board::Area("ONE", {"A.ZIP"}), board::Area("TWO", {"A.ZIP"}),
                    board::Area("THREE", {"A.ZIP"})};
      board::WriteBoard(plan, dir / "ra");
      const std::string path = dir / "ra/" + role.file;
      ASSERT_EQ(unlink(path.c_str()), 0);
      ASSERT_TRUE(kind.make(path)) << std::strerror(errno);

      const ProcessResult result = RunQuellbrand({}, dir.Path(), {"RA=" + (dir / "ra")});
      EXPECT_EQ(result.exit_status, 1) << result.standard_output;
      EXPECT_EQ(result.standard_output, "");
      EXPECT_EQ(result.standard_error, "Cannot Open " + path + "\n");
      const std::string tail = role.list;
      if (tail.empty()) {
        EXPECT_FALSE(FileExists(dir / "VESTORN.LST"));
      } else {
        const std::string list = board::ReadFile(dir / "VESTORN.LST");
        EXPECT_TRUE(list.size() >= tail.size() &&
                    list.compare(list.size() - tail.size(), tail.size(), tail) == 0)
            << list;
      }
    }
  }
}

}  // namespace
}  // namespace qb::testing
