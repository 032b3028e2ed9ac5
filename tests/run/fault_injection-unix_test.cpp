// Every file operation of a run, failed in turn: a clean run on a small board
// counts the calls of each kind, then each call is made to fail with each
// errno that such a call can give. Every run must end the documented way for
// that operation, leave no descriptor open and no VESTORN.$$$ of its own, and leave the
// list absent or whole (header, whole CR LF lines, a state the clean run's
// list passed through).
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "board_plan.h"
#include "dupelist/dupe_list.h"
#include "faulty_file_ops.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "list_check.h"
#include "platform/file_ops.h"
#include "platform/signals.h"
#include "recording_backend.h"
#include "run/run.h"
#include "run/run_state.h"
#include "screen/screen_platform.h"

namespace qb::testing {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// FaultyFileOps that also notes the path of every open and of every close,
// so a test knows which file the failed call was about. The board's files are
// opened on several threads: each call is noted and made under one lock, so
// the n-th noted is the n-th counted.
class TracingFileOps : public FaultyFileOps {
 public:
  std::vector<std::string> opens;
  std::vector<std::string> closes;
  std::vector<std::string> stats;  // the path for a stat made by an open, else ""
  std::vector<std::string> flag_changes;
  std::map<int, std::string> paths;
  std::set<int> fresh;  // opened and not yet looked at
  std::mutex mutex;

 protected:
  int SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    const std::lock_guard<std::mutex> lock(mutex);
    opens.emplace_back(path);
    const int fd = FaultyFileOps::SystemOpenAt(dir_fd, path, flags, mode);
    if (fd >= 0) {
      paths[fd] = path;
      fresh.insert(fd);
    }
    return fd;
  }
  // The first stat of a descriptor is the open's own check of its type.
  int SystemFStat(int fd, struct stat* status) override {
    const std::lock_guard<std::mutex> lock(mutex);
    stats.push_back(fresh.erase(fd) != 0 ? paths[fd] : "");
    return FaultyFileOps::SystemFStat(fd, status);
  }
  int SystemSetStatusFlags(int fd, int flags) override {
    const std::lock_guard<std::mutex> lock(mutex);
    flag_changes.push_back(paths[fd]);
    return FaultyFileOps::SystemSetStatusFlags(fd, flags);
  }
  // A second descriptor of a temporary file only holds its lock.
  int SystemDuplicate(int fd) override {
    const std::lock_guard<std::mutex> lock(mutex);
    const int copy = FaultyFileOps::SystemDuplicate(fd);
    if (copy >= 0) paths[copy] = paths[fd] + " (lock)";
    return copy;
  }
  int SystemClose(int fd) override {
    const std::lock_guard<std::mutex> lock(mutex);
    closes.push_back(paths.count(fd) != 0 ? paths[fd] : "?");
    paths.erase(fd);
    fresh.erase(fd);
    return FaultyFileOps::SystemClose(fd);
  }
};

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

struct Outcome {
  int status = -1;
  std::string report;
  std::string console;
  bool listed = false;
  std::string list;
  bool temp_left = false;
  std::string list_directory;
};

const std::string kOldList = "an older list\r\n";
const std::string kStaleTemp = "a stale copy\r\n";

class FaultInjection : public ::testing::TestWithParam<bool> {
 protected:
  // The board, with its index directory stored as "idx" when the parameter
  // is set, so that finding the index files takes directory listings.
  void SetUp() override {
    board::BoardPlan plan;
    plan.areas = {board::Area("ONE", {"FOO.ZIP", "A.TXT"}), board::Area("TWO", {"FOO.ZIP", "B.TXT", "A.TXT"}),
                  board::Area("THREE", {"FOO.ZIP", "B.TXT"})};
    plan.lower_case_idx_dir = GetParam();
    board::WriteBoard(plan, dir / "ra");
    environment_ = "RA=" + (dir / "ra");
  }

  Outcome Run(TracingFileOps& files) {
    board::TempDir list_dir;
    auto recording = std::make_shared<Recording>();
    auto backend = std::make_unique<RecordingBackend>(recording);
    backend->SetInteractive(false);
    ScreenPlatform platform(std::move(backend));
    RunState state;
    DupeList list;
    const char* environment[] = {environment_.c_str(), threads.empty() ? nullptr : threads.c_str(), nullptr};
    state.Environment = environment;
    state.ListFile.directory = list_dir.Path();
    board::WriteFile(list_dir / "VESTORN.LST", kOldList);
    // A stale copy from an earlier run, which the first write-out removes.
    board::WriteFile(list_dir / "VESTORN.$$$", kStaleTemp);

    char* report = nullptr;
    std::size_t report_size = 0;
    std::FILE* report_out = open_memstream(&report, &report_size);
    Outcome outcome;
    outcome.status = RunProgram(state, {files, platform, list}, {}, report_out);
    std::fclose(report_out);
    outcome.report.assign(report, report_size);
    std::free(report);
    outcome.console = recording->console_text;
    outcome.listed = FileExists(list_dir / "VESTORN.LST");
    if (outcome.listed) outcome.list = board::ReadFile(list_dir / "VESTORN.LST");
    outcome.temp_left =
        FileExists(list_dir / "VESTORN.$$$") && board::ReadFile(list_dir / "VESTORN.$$$") != kStaleTemp;
    outcome.list_directory = list_dir.Path();
    return outcome;
  }

  board::TempDir dir;
  std::string threads;  // QUELLBRAND_THREADS=N for the run, or empty

 private:
  std::string environment_;
};

TEST_P(FaultInjection, EveryFailedFileOperationEndsTheRunCleanly) {
  TracingFileOps clean_files;
  const Outcome clean = Run(clean_files);
  ASSERT_EQ(clean.status, 0) << clean.report << clean.console;
  ParsedList clean_list;
  ASSERT_EQ(ParseList(clean.list, clean_list), "");
  ASSERT_TRUE(clean_list.has_footer);
  ASSERT_EQ(clean_list.lines.size(), 3u) << clean.list;

  // The errnos each kind of call can meet, and the report code of each.
  const std::map<int, int> codes = {{ENOSPC, 101}, {EIO, 162}, {EACCES, 5}, {EROFS, 150}, {EMFILE, 4}};
  // EINTR, which any call may meet when a signal arrives, is made again: the
  // run is the clean one.
  const struct {
    FileCall call;
    const char* name;
    std::vector<int> errors;
  } kinds[] = {
      {FileCall::Open, "open", {ENOSPC, EIO, EACCES, EROFS, EMFILE, EINTR}},
      {FileCall::Read, "read", {EIO, EINTR}},
      {FileCall::Write, "write", {ENOSPC, EIO, EINTR}},
      {FileCall::FSync, "fsync", {ENOSPC, EIO, EROFS, EINTR}},
      {FileCall::Close, "close", {ENOSPC, EIO, EINTR}},
      {FileCall::Stat, "stat", {EIO, EINTR}},
      {FileCall::Flags, "fcntl", {EIO, EINTR}},
      {FileCall::Rename, "rename", {ENOSPC, EIO, EACCES, EROFS, EINTR}},
      {FileCall::Unlink, "unlink", {EIO, EACCES, EROFS, EINTR}},
      {FileCall::List, "list", {EIO, EACCES, EMFILE, EINTR}},
  };

  const int descriptors = OpenDescriptors();
  int points = 0;
  for (const auto& kind : kinds) {
    const int calls = clean_files.Count(kind.call);
    std::printf("%s: %d calls\n", kind.name, calls);
    if (kind.call != FileCall::List) {
      EXPECT_GT(calls, 0) << "a clean run makes no " << kind.name << " call";
    }
    for (int n = 1; n <= calls; ++n) {
      for (int error : kind.errors) {
        ++points;
        TracingFileOps files;
        files.FailNth(kind.call, n, error);
        const Outcome got = Run(files);
        if (error == EINTR) {
          SCOPED_TRACE(std::string(kind.name) + " call " + std::to_string(n) + " interrupted");
          EXPECT_EQ(got.status, clean.status) << got.report << got.console;
          EXPECT_EQ(got.report, "");
          EXPECT_EQ(got.console, clean.console);
          EXPECT_EQ(got.list, clean.list);
          EXPECT_FALSE(got.temp_left);
          EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
          continue;
        }
        const int code = codes.at(error);
        std::string about;
        if (kind.call == FileCall::Open) about = files.opens.at(static_cast<std::size_t>(n - 1));
        if (kind.call == FileCall::Close) about = files.closes.at(static_cast<std::size_t>(n - 1));
        if (kind.call == FileCall::Stat) about = files.stats.at(static_cast<std::size_t>(n - 1));
        if (kind.call == FileCall::Flags) about = files.flag_changes.at(static_cast<std::size_t>(n - 1));
        SCOPED_TRACE(std::string(kind.name) + " call " + std::to_string(n) + " (" + about + ") fails with " +
                     std::to_string(error) + "; report \"" + got.report + "\", console \"" + got.console +
                     "\"");

        const bool record_open =
            (kind.call == FileCall::Open || kind.call == FileCall::Stat || kind.call == FileCall::Flags) &&
            (EndsWith(about, "CONFIG.RA") || EndsWith(about, "FILES.RA") || EndsWith(about, ".Idx"));
        // Closing the directory descriptor of a write-out, which was only
        // read, may go unchecked: the list is safe by then.
        // So may closing the descriptor that only held a temporary file's lock
        // once the file has been renamed.
        const bool directory_close =
            kind.call == FileCall::Close && (about == got.list_directory || EndsWith(about, " (lock)"));
        // Only the first area's own index is merely skipped: the run ends
        // normally, its list finished, but with the status of a failed open.
        // A directory that cannot be listed leaves every index unfound, and
        // each area is skipped in turn; one short of descriptors only the
        // first, as it is listed again for the next.
        const bool first_area_skipped = got.console.find("FDB1.Idx\r\n") != std::string::npos;
        const bool every_area_skipped = first_area_skipped &&
                                        got.console.find("FDB2.Idx\r\n") != std::string::npos &&
                                        got.console.find("FDB3.Idx\r\n") != std::string::npos;
        const bool skipped_area = (record_open && EndsWith(about, "FDB1.Idx")) ||
                                  (kind.call == FileCall::List &&
                                   (LacksDescriptors(error) ? first_area_skipped : every_area_skipped));
        if (kind.call == FileCall::List) {
          // A directory that cannot be listed leaves a name in another letter
          // case unfound; a listing of a directory whose names are exact does
          // not matter.
          EXPECT_EQ(got.report, "");
          if (got.console.find("Cannot Open ") == std::string::npos) {
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.list, clean.list);
          } else {
            EXPECT_EQ(got.status, 1);
          }
        } else if (record_open) {
          // A record file that cannot be opened gets its "Cannot Open " line.
          // The line shows the path as built, which differs in letter case from
          // the one opened where the index directory is "idx".
          const std::string file_name = about.substr(about.rfind('/') + 1);
          EXPECT_NE(got.console.find("Cannot Open "), std::string::npos);
          EXPECT_NE(got.console.find("/" + file_name + "\r\n"), std::string::npos);
          EXPECT_EQ(got.status, 1);
          EXPECT_EQ(got.report, "");
        } else if (directory_close && got.status == 0) {
          EXPECT_EQ(got.list, clean.list);
        } else {
          char prefix[32];
          std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
          EXPECT_EQ(got.status, code);
          EXPECT_EQ(got.report.rfind(prefix, 0), 0u);
          EXPECT_TRUE(EndsWith(got.report, ".\n"));
        }

        EXPECT_FALSE(got.temp_left) << "VESTORN.$$$ left behind";
        EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
        ASSERT_TRUE(got.listed) << "the list is gone";
        if (got.list == kOldList) {
          EXPECT_NE(got.status, 0) << "a normal end left the old list";
        } else {
          ParsedList list;
          ASSERT_EQ(ParseList(got.list, list), "") << got.list;
          // The one failure after which the finished list may stand: syncing the
          // directory after the last rename.
          const bool after_last_rename =
              got.report.find("flushing the directory") != std::string::npos && got.list == clean.list;
          EXPECT_EQ(list.has_footer, got.status == 0 || skipped_area || after_last_rename);
          if (!skipped_area) {
            EXPECT_EQ(IsEarlierStateOf(list, clean_list), "") << got.list;
          }
        }
      }
    }
  }
  std::printf("fault points: %d failing runs\n", points);
}

// Raises a signal in the middle of the first read of one file, as if it had
// arrived then, and notes the calls made after it.
class SignallingFileOps : public TracingFileOps {
 public:
  SignallingFileOps(std::string file, int signal) : file_(std::move(file)), signal_(signal) {}
  std::vector<std::string> opens_after;
  std::atomic<int> reads_after{0};

 protected:
  int SystemOpenAt(int dir_fd, const char* path, int flags, mode_t mode) override {
    if (raised_) {
      const std::lock_guard<std::mutex> lock(mutex);
      opens_after.emplace_back(path);
    }
    return TracingFileOps::SystemOpenAt(dir_fd, path, flags, mode);
  }
  ssize_t SystemPRead(int fd, void* buffer, size_t size, off_t offset) override {
    if (raised_) ++reads_after;
    const ssize_t got = TracingFileOps::SystemPRead(fd, buffer, size, offset);
    bool ours = false;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      ours = EndsWith(paths[fd], file_);
    }
    if (ours && !raised_.exchange(true)) {
      // To the process, as from outside: a loader's thread blocks signals.
      kill(getpid(), signal_);
    }
    return got;
  }

 private:
  std::string file_;
  int signal_;
  std::atomic<bool> raised_{false};
};

// Break, SIGTERM, SIGHUP and SIGQUIT while the board is being loaded are
// acted on at the next run of records, not once the whole board is in: no
// later read of a long index, no later file opened but the list's own.
TEST_P(FaultInjection, SignalsWhileLoadingEndTheRunAtTheNextRecords) {
  // Area 1's index of 5,000 records takes several reads.
  board::BoardPlan plan;
  plan.areas = {board::Area("ONE"), board::Area("TWO", {"FOO.ZIP"}), board::Area("THREE", {"FOO.ZIP"})};
  for (int k = 0; k < 5000; ++k) plan.areas[0].files.push_back("N" + std::to_string(k) + ".ZIP");
  plan.lower_case_idx_dir = GetParam();
  std::filesystem::remove_all(dir / "ra");
  board::WriteBoard(plan, dir / "ra");
  InstallSignalHandlers();

  const struct {
    int signal;
    int status;
  } signals[] = {{SIGINT, 255}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  // One thread reads the files in turn, so nothing more is read once the
  // signal is seen; on several, the others stop at their next records.
  for (const char* threads_for_run : {"QUELLBRAND_THREADS=1", "QUELLBRAND_THREADS=4"})
    for (const char* file : {"FILES.RA", "FDB1.Idx", "FDB2.Idx"}) {
      for (const auto& s : signals) {
        SCOPED_TRACE(std::string(strsignal(s.signal)) + " while reading " + file + ", " + threads_for_run);
        threads = threads_for_run;
        const bool one_thread = threads == "QUELLBRAND_THREADS=1";
        SignallingFileOps files(file, s.signal);
        const Outcome got = Run(files);
        ClearBreak();
        ClearTermination();
        EXPECT_EQ(got.status, s.status);
        EXPECT_EQ(got.report, "");
        EXPECT_EQ(got.console, s.signal == SIGINT ? "^C\r\n" : "");
        if (one_thread) {
          EXPECT_EQ(files.reads_after, 0);
          for (const std::string& opened : files.opens_after)
            EXPECT_EQ(opened, ".") << "opened after the signal";
        }
        ParsedList list;
        ASSERT_EQ(ParseList(got.list, list), "") << got.list;
        EXPECT_FALSE(list.has_footer);
        EXPECT_TRUE(list.lines.empty());
      }
    }
  threads.clear();
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultInjection, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "LowerCaseIndexDirectory" : "ExactNames";
                         });

}  // namespace
}  // namespace qb::testing
