// One end, told the same by every form: a failure or a signal at the final
// write-out of the list, of the JSON or of the CSV leaves no footer and no
// "complete":true, and each form still written tells the end and its status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "board_plan.h"
#include "dupelist/list_writer.h"
#include "faulty_file_ops.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "list_check.h"
#include "platform/signals.h"
#include "program_run.h"
#include "run/run.h"

namespace qb::testing {
namespace {

using Json = nlohmann::json;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each form's temporary file is created once by the write-out after the
// header and once by the final one: the second creation is the final
// write-out's. `Final` notes which descriptors belong to it.
class FinalWriteOutFiles : public FaultyFileOps {
 public:
  explicit FinalWriteOutFiles(std::string temp_name = "") : temp_name_(std::move(temp_name)) {}

 protected:
  int SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    const int fd = FaultyFileOps::SystemOpenAt(dir_fd, path, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0 && !temp_name_.empty() && EndsWith(path, temp_name_)) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (++creations_ >= 2) final_.insert(fd);
    }
    return fd;
  }
  int SystemClose(int fd) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      final_.erase(fd);
    }
    return FaultyFileOps::SystemClose(fd);
  }
  bool Final(int fd) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return final_.count(fd) != 0;
  }

 private:
  std::string temp_name_;
  std::mutex mutex_;
  int creations_ = 0;
  std::set<int> final_;
};

// A disk that fills up at a form's final write-out: every write of it fails.
class FullAtFinal : public FinalWriteOutFiles {
 public:
  using FinalWriteOutFiles::FinalWriteOutFiles;

 protected:
  ssize_t SystemWrite(int fd, const void* buffer, size_t size) override {
    if (Final(fd)) {
      errno = ENOSPC;
      return -1;
    }
    return FinalWriteOutFiles::SystemWrite(fd, buffer, size);
  }
};

// A signal that arrives while a form's final text is being written.
class SignalAtFinal : public FinalWriteOutFiles {
 public:
  SignalAtFinal(std::string temp_name, int signal)
      : FinalWriteOutFiles(std::move(temp_name)), signal_(signal) {}

 protected:
  ssize_t SystemWrite(int fd, const void* buffer, size_t size) override {
    if (Final(fd) && !raised_) {
      raised_ = true;
      kill(getpid(), signal_);
    }
    return FinalWriteOutFiles::SystemWrite(fd, buffer, size);
  }

 private:
  int signal_;
  bool raised_ = false;
};

struct Outcome {
  int status = -1;
  std::string report;
  ParsedList list;
  Json json;
  std::string csv;
  bool temp_left = false;
};

class RunEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    board::BoardPlan plan;
    plan.areas = {board::Area("ONE", {"FOO.ZIP", "A.TXT"}), board::Area("TWO", {"FOO.ZIP", "B.TXT", "A.TXT"}),
                  board::Area("THREE", {"FOO.ZIP", "B.TXT"})};
    board::WriteBoard(plan, dir / "ra");
  }

  Outcome Run(FileOps& files) {
    ProgramRun run(dir / "ra");
    // A clock that stands still: no write-out while the run goes on but the
    // header's, so the final one is each file's second.
    run.list.Now = [] { return std::chrono::steady_clock::time_point{}; };
    const std::string json = run.list_dir / "x.json";
    const std::string csv = run.list_dir / "x.csv";
    run.state.Json = {json, OutputFileForPath(json)};
    run.state.Csv = {csv, OutputFileForPath(csv)};
    Outcome outcome;
    const CapturedStream report;
    outcome.status = RunProgram(run.state, {files, run.platform, run.list}, {}, report.Stream());
    report.ReadInto(outcome.report);
    EXPECT_EQ(ParseList(run.List(), outcome.list), "") << run.List();
    outcome.json = Json::parse(board::ReadFile(json));
    outcome.csv = board::ReadFile(csv);
    for (const auto& entry : std::filesystem::directory_iterator(run.list_dir.Path()))
      if (EndsWith(entry.path().string(), ".$$$")) outcome.temp_left = true;
    return outcome;
  }

  board::TempDir dir;
};

// What the final write-out was to give, from a run that nothing disturbs.
struct Clean {
  ParsedList list;
  std::string csv;
  Json json;
};

Clean CleanRun(const Outcome& got) {
  EXPECT_EQ(got.status, 0) << got.report;
  EXPECT_TRUE(got.list.has_footer);
  EXPECT_EQ(got.list.lines.size(), 3u);
  EXPECT_EQ(got.json["complete"], true);
  return {got.list, got.csv, got.json};
}

const std::string kCsvHeader = "name,area,area_name,first_area\n";

TEST_F(RunEnds, AFailureAtAFormsFinalWriteOutLeavesNoFooter) {
  FaultyFileOps clean_files;
  const Clean clean = CleanRun(Run(clean_files));

  // A failed call that the next attempt does not meet again (the forms still
  // written tell the failure), and a disk full from the final write-out on
  // (the form that cannot be written stays as the write-out after the header
  // left it).
  const struct {
    const char* temp;
    FileCall call;  // FileCall::kCount: the disk is full from then on
    int error;
    int status;
  } cases[] = {
      {"VESTORN.$$$", FileCall::Write, ENOSPC, 101}, {"x.json.$$$", FileCall::Write, ENOSPC, 101},
      {"x.csv.$$$", FileCall::Write, ENOSPC, 101},   {"VESTORN.$$$", FileCall::FSync, EIO, 162},
      {"x.json.$$$", FileCall::FSync, EIO, 162},     {"x.csv.$$$", FileCall::FSync, EIO, 162},
      {"VESTORN.$$$", FileCall::Rename, EIO, 162},   {"x.json.$$$", FileCall::Rename, EIO, 162},
      {"x.csv.$$$", FileCall::Rename, EROFS, 150},   {"VESTORN.$$$", FileCall::kCount, ENOSPC, 101},
      {"x.json.$$$", FileCall::kCount, ENOSPC, 101}, {"x.csv.$$$", FileCall::kCount, ENOSPC, 101},
  };
  for (const auto& c : cases) {
    const bool full = c.call == FileCall::kCount;
    SCOPED_TRACE(std::string(c.temp) + (full ? " on a full disk" : " call " + std::to_string(int(c.call))));
    FullAtFinal full_disk(full ? c.temp : "");
    if (!full) full_disk.FailNth(c.call, 2, c.error, c.temp);
    const Outcome got = Run(full_disk);
    EXPECT_EQ(got.status, c.status) << got.report;
    EXPECT_NE(got.report.find(std::string(c.temp) + "."), std::string::npos) << got.report;
    EXPECT_FALSE(got.list.has_footer);
    EXPECT_FALSE(got.temp_left);
    EXPECT_EQ(got.json["complete"], false);

    const std::string failed = full ? c.temp : "";
    if (failed == "VESTORN.$$$") {
      EXPECT_TRUE(got.list.lines.empty()) << "the list is not as the header's write-out left it";
    } else {
      EXPECT_EQ(got.list.lines.size(), clean.list.lines.size());
      EXPECT_EQ(IsEarlierStateOf(got.list, clean.list), "");
    }
    if (failed == "x.json.$$$") {
      EXPECT_TRUE(got.json["end"].is_null()) << got.json.dump();
      EXPECT_EQ(got.json["duplicates"], Json::array());
    } else {
      EXPECT_EQ(got.json["end"], "failure");
      EXPECT_EQ(got.json["exit_status"], c.status);
      EXPECT_EQ(got.json["duplicates"], clean.json["duplicates"]);
    }
    EXPECT_EQ(got.csv, failed == "x.csv.$$$" ? kCsvHeader : clean.csv);
  }
}

TEST_F(RunEnds, ASignalAtAFormsFinalWriteOutEndsTheRunInEveryForm) {
  InstallSignalHandlers();
  FaultyFileOps clean_files;
  const Clean clean = CleanRun(Run(clean_files));
  const struct {
    int signal;
    int status;
    const char* end;
  } signals[] = {{SIGTERM, 143, "signal"},
                 {SIGINT, 255, "break"},
                 {SIGHUP, 129, "signal"},
                 {SIGUSR1, 138, "signal"},
                 {SIGALRM, 142, "signal"},
                 {SIGUSR2, 128 + SIGUSR2, "signal"},
                 {SIGVTALRM, 128 + SIGVTALRM, "signal"},
                 {SIGPROF, 128 + SIGPROF, "signal"},
                 {SIGXCPU, 128 + SIGXCPU, "signal"},
                 {SIGRTMIN, 128 + SIGRTMIN, "signal"}};
  for (const char* temp : {"VESTORN.$$$", "x.json.$$$", "x.csv.$$$"}) {
    for (const auto& s : signals) {
      SCOPED_TRACE(std::string(strsignal(s.signal)) + " while writing " + temp);
      SignalAtFinal files(temp, s.signal);
      const Outcome got = Run(files);
      ClearBreak();
      ClearTermination();
      EXPECT_EQ(got.status, s.status) << got.report;
      EXPECT_EQ(got.report, "");
      EXPECT_FALSE(got.list.has_footer);
      EXPECT_EQ(IsEarlierStateOf(got.list, clean.list), "");
      EXPECT_EQ(got.list.lines.size(), clean.list.lines.size());
      EXPECT_EQ(got.json["complete"], false);
      EXPECT_EQ(got.json["end"], s.end);
      EXPECT_EQ(got.json["exit_status"], s.status);
      EXPECT_EQ(got.json["duplicates"], clean.json["duplicates"]);
      EXPECT_EQ(got.csv, clean.csv);
      EXPECT_FALSE(got.temp_left);
    }
  }
}

}  // namespace
}  // namespace qb::testing
