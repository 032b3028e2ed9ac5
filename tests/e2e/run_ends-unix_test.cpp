// A signal during the final write-out, held there by a FIFO or a standard
// output that the test opens and does not read: whichever form it takes, and whichever
// signal comes (the break, SIGTERM, or one the program has no use for such
// as SIGUSR1 or SIGALRM), the run ends with 128 + n (255 for the break), the
// list has no footer and the JSON tells the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "list_check.h"
#include "long_board.h"
#include "started_process.h"

namespace qb::testing {
namespace {

using Json = nlohmann::json;

// Everything still to come from `fd`, up to its end.
std::string ReadToEnd(int fd) {
  fcntl(fd, F_SETFL, 0);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

TEST(RunEnds, ASignalDuringTheFinalWriteOutThroughAFifo) {
  board::TempDir dir;
  // Each form of some hundred kilobytes: more than a pipe holds.
  board::WriteBoard(LongBoard(100, 400, 20), dir / "ra");
  const std::string list_path = dir / "VESTORN.LST";
  const std::string json_path = dir / "x.json";
  const std::string csv_path = dir / "x.csv";
  const std::vector<std::string> arguments = {"--json=" + json_path, "--csv=" + csv_path};

  const pid_t clean_run = StartQuellbrand(dir.Path(), arguments);
  ASSERT_EQ(WaitForExit(clean_run), 0);
  ParsedList clean_list;
  ASSERT_EQ(ParseList(board::ReadFile(list_path), clean_list), "");
  ASSERT_TRUE(clean_list.has_footer);
  const Json clean_json = Json::parse(board::ReadFile(json_path));
  const std::string clean_csv = board::ReadFile(csv_path);

  const struct {
    int signal;
    int status;
    const char* end;
  } signals[] = {
      {SIGTERM, 143, "signal"}, {SIGINT, 255, "break"}, {SIGUSR1, 138, "signal"}, {SIGALRM, 142, "signal"}};
  // The JSON on standard output, a pipe the test holds, stands as the
  // fourth.
  const std::string standard_output = "-";
  for (const std::string& fifo : {list_path, json_path, csv_path, standard_output}) {
    for (const auto& s : signals) {
      SCOPED_TRACE(std::string(strsignal(s.signal)) + " while " + fifo + " is a FIFO nobody reads");
      for (const std::string& path : {list_path, json_path, csv_path}) unlink(path.c_str());
      std::vector<std::string> run_arguments = arguments;
      int reader = -1;
      int writer = -1;
      if (fifo == standard_output) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        reader = ends[0];
        writer = ends[1];
        run_arguments[0] = "--json=-";
      } else {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
      }
      if (fifo == list_path) run_arguments.push_back("--list=" + list_path);
      const pid_t pid = StartQuellbrand(dir.Path(), run_arguments, -1, writer);
      if (writer >= 0) close(writer);
      // A FIFO or standard output is written once, at the final write-out: a
      // full pipe holds the run there.
      bool full = false;
      for (int k = 0; k < 60000 && !full; ++k) {
        full = PipeIsFull(reader);
        if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(full) << "the document never filled the pipe";
      kill(pid, s.signal);
      const std::string through_fifo = ReadToEnd(reader);
      close(reader);
      EXPECT_EQ(WaitForExit(pid), s.status);

      const std::string list = fifo == list_path ? through_fifo : board::ReadFile(list_path);
      EXPECT_EQ(list.find(" Duplicates Found"), std::string::npos) << "the list has its footer";
      if (fifo != list_path) {
        ParsedList parsed;
        ASSERT_EQ(ParseList(list, parsed), "");
        EXPECT_EQ(parsed.lines.size(), clean_list.lines.size());
      }
      if (fifo == json_path || fifo == standard_output) {
        EXPECT_FALSE(Json::accept(through_fifo)) << "a whole document in the FIFO";
      } else {
        const Json json = Json::parse(board::ReadFile(json_path));
        EXPECT_EQ(json["complete"], false);
        EXPECT_EQ(json["end"], s.end);
        EXPECT_EQ(json["exit_status"], s.status);
        EXPECT_EQ(json["tally"], clean_json["tally"]);
      }
      if (fifo == csv_path) {
        EXPECT_LT(through_fifo.size(), clean_csv.size());
        EXPECT_EQ(clean_csv.compare(0, through_fifo.size(), through_fifo), 0);
      } else {
        EXPECT_EQ(board::ReadFile(csv_path), clean_csv);
      }
      if (fifo != standard_output) unlink(fifo.c_str());
    }
  }
}

}  // namespace
}  // namespace qb::testing
