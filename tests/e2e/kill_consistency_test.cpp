// The real program killed in the middle of a long run. A clean run first gives
// the finished list and the run's length; then runs are ended with SIGKILL at
// moments spread over that length (and at the moment a write-out is under
// way), and with SIGTERM and SIGINT. Whatever the moment, VESTORN.LST must be
// a whole list the finished one passed through: the header, whole CR LF data
// lines, each the finished line or a front part of it, and a footer only when
// the run had finished.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "list_check.h"
#include "long_board.h"
#include "process.h"
#include "ra_board.h"
#include "shell.h"

namespace qb::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Twenty names an area, each in twenty areas: the run's work grows with the
// number of pairings, the square of the number of areas.
void WriteLongBoard(const std::string& directory, int areas) {
  board::WriteBoard(LongBoard(areas, 20, 1), directory);
}

// The program in its own session (so headless) in `directory`.
pid_t Start(const std::string& directory, const std::string& ra) {
  const std::string binary = QUELLBRAND_BINARY;
  std::vector<std::string> environment = WithTestThreads({"RA=" + ra});
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (chdir(directory.c_str()) != 0) _exit(126);
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  execve(binary.c_str(), argv, envp.data());
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

struct Trial {
  Trial(int signal_number, double moment, int replacements = 0)
      : signal(signal_number), at(moment), after_replacements(replacements) {}
  int signal;
  double at;               // seconds after the start
  int after_replacements;  // not 0: instead, once the list has been replaced this often after its
                           // header, as soon as the next write-out is seen under way
  bool finished = false;      // the run had ended before the signal
  bool during_write = false;  // VESTORN.$$$ stood when the signal went
  int status = 0;             // from waitpid
};

// The inode of `path`, 0 when it does not exist: every write-out renames a
// new file over the list.
ino_t Inode(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

void RunTrial(const std::string& directory, const std::string& ra, Trial& trial) {
  unlink((directory + "/VESTORN.LST").c_str());
  unlink((directory + "/VESTORN.$$$").c_str());
  const Clock::time_point start = Clock::now();
  const pid_t pid = Start(directory, ra);
  if (trial.after_replacements == 0) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(Seconds(trial.at)));
  } else {
    const std::string list = directory + "/VESTORN.LST";
    const std::string temp = directory + "/VESTORN.$$$";
    const Clock::time_point give_up = start + std::chrono::seconds(120);
    ino_t seen = 0;
    int replacements = -1;  // the header's write-out makes it 0
    while (Clock::now() < give_up) {
      if (waitpid(pid, &trial.status, WNOHANG) == pid) {
        trial.finished = true;
        trial.at = Seconds(Clock::now() - start).count();
        return;
      }
      const ino_t now = Inode(list);
      if (now != 0 && now != seen) {
        seen = now;
        ++replacements;
      }
      if (replacements >= trial.after_replacements && Inode(temp) != 0) {
        trial.during_write = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    trial.at = Seconds(Clock::now() - start).count();
  }
  if (waitpid(pid, &trial.status, WNOHANG) == pid) {
    trial.finished = true;
    return;
  }
  kill(pid, trial.signal);
  trial.status = Wait(pid);
  trial.finished = WIFEXITED(trial.status) && WEXITSTATUS(trial.status) == 0;
}

class KillConsistency : public ::testing::Test {
 protected:
  // One board for the suite, whose clean run takes about two and a half
  // seconds (a sanitizer build is many times slower than a release one): a
  // first board tells how fast this build and machine are, and the board is
  // sized again until its run is near that.
  static void SetUpTestSuite() {
    shared_ = new Shared;
    constexpr double kTarget = 2.5;
    int areas = 1000;
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::filesystem::remove_all(shared_->dir / "ra");
      WriteLongBoard(shared_->dir / "ra", areas);
      const Clock::time_point start = Clock::now();
      shared_->clean_status = Wait(Start(shared_->dir.Path(), shared_->dir / "ra"));
      shared_->duration = Seconds(Clock::now() - start).count();
      if (shared_->duration > kTarget / 1.6 && shared_->duration < kTarget * 1.6) break;
      const int sized = std::clamp(static_cast<int>(areas * std::sqrt(kTarget / shared_->duration)), 100, 12000);
      if (sized == areas) break;
      areas = sized;
    }
    shared_->areas = areas;
    shared_->finished_text = board::ReadFile(shared_->dir / "VESTORN.LST");
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(WIFEXITED(shared_->clean_status) && WEXITSTATUS(shared_->clean_status) == 0)
        << "clean run status " << shared_->clean_status;
    ASSERT_EQ(ParseList(shared_->finished_text, finished_), "");
    ASSERT_TRUE(finished_.has_footer);
    ASSERT_GT(finished_.tally, 1000);
    std::printf("clean run: %d areas, %.2f s, %zu data lines, tally %lld\n", shared_->areas, shared_->duration,
                finished_.lines.size(), finished_.tally);
  }

  const std::string& Directory() const { return shared_->dir.Path(); }
  std::string Board() const { return shared_->dir / "ra"; }
  double Duration() const { return shared_->duration; }

  // The list after a trial, checked against the finished one. A list with its
  // footer is the finished list, also when the kill came after the footer's
  // write-out but before the program had exited.
  void CheckList(const Trial& trial) {
    const std::string path = Directory() + "/VESTORN.LST";
    if (!board::FileExists(path)) {
      EXPECT_FALSE(trial.finished) << "a finished run without a list";
      return;
    }
    ParsedList list;
    const std::string text = board::ReadFile(path);
    ASSERT_EQ(ParseList(text, list), "") << "torn list";
    if (trial.finished) {
      EXPECT_TRUE(list.has_footer);
    }
    if (list.has_footer) {
      EXPECT_EQ(text, shared_->finished_text);
    } else {
      EXPECT_EQ(IsEarlierStateOf(list, finished_), "");
    }
    std::printf("  %s at %.2f s%s%s: %zu data lines%s\n", strsignal(trial.signal), trial.at,
                trial.during_write ? " (write-out under way)" : "", trial.finished ? " (finished)" : "",
                list.lines.size(), list.has_footer ? " and the footer" : "");
  }

 private:
  struct Shared {
    board::TempDir dir;
    int clean_status = 0;
    int areas = 0;
    double duration = 0;
    std::string finished_text;
  };
  static inline Shared* shared_ = nullptr;
  ParsedList finished_;
};

TEST_F(KillConsistency, SigkillLeavesAWholeListOfSomeMatch) {
  std::vector<Trial> trials;
  constexpr int kSpread = 8;
  for (int k = 0; k < kSpread; ++k) trials.emplace_back(SIGKILL, Duration() * (k + 0.5) / kSpread);
  // While the first and the second write-out of a list with lines are under way.
  trials.emplace_back(SIGKILL, 0, 1);
  trials.emplace_back(SIGKILL, 0, 2);
  for (Trial& trial : trials) {
    SCOPED_TRACE("SIGKILL at " + std::to_string(trial.at) + " or after " +
                 std::to_string(trial.after_replacements) + " write-outs");
    RunTrial(Directory(), Board(), trial);
    if (!trial.finished) {
      EXPECT_TRUE(WIFSIGNALED(trial.status) && WTERMSIG(trial.status) == SIGKILL) << trial.status;
    }
    CheckList(trial);
  }
}

// SIGTERM, SIGHUP and SIGINT are acted on at the next key poll: the run
// writes out what it has and ends with 128 + the signal, or with the break
// key's 255.
TEST_F(KillConsistency, SigtermSighupAndSigintLeaveTheListOfTheLastMatch) {
  const struct {
    int signal;
    int status;
    std::vector<double> shares;  // of the clean run's length
  } signals[] = {{SIGTERM, 143, {0.35, 0.7}}, {SIGINT, 255, {0.35, 0.7}}, {SIGHUP, 129, {0.5}}};
  for (const auto& s : signals) {
    for (double share : s.shares) {
      Trial trial(s.signal, Duration() * share);
      SCOPED_TRACE(std::string(strsignal(s.signal)) + " at " + std::to_string(trial.at));
      RunTrial(Directory(), Board(), trial);
      if (!trial.finished) {
        ASSERT_TRUE(WIFEXITED(trial.status)) << "killed by the signal itself: " << trial.status;
        EXPECT_EQ(WEXITSTATUS(trial.status), s.status);
      }
      EXPECT_FALSE(board::FileExists(Directory() + "/VESTORN.$$$"));
      CheckList(trial);
    }
  }
}

// SIGTERM under a real terminal: the program in a detached tmux pane on a
// private socket is terminated mid-scan; afterwards the pane's terminal is in
// its cooked mode again (stty, run in the pane) and shows its cursor.
TEST_F(KillConsistency, SigtermUnderATerminalRestoresIt) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  board::TempDir here;
  board::WriteFile(here / "tmux.conf", "set -g status off\n");
  const std::string tmux = "tmux -u -S " + here / "tmux.sock" + " -f " + here / "tmux.conf ";
  // Without job control the program stays in the pane's foreground process
  // group, so it owns the terminal as it would when run by hand.
  board::WriteFile(here / "run.sh", "cd " + here.Path() + "\nRA=" + Board() + " " + QUELLBRAND_BINARY +
                                        " &\necho $! > pid.tmp && mv pid.tmp pid\nwait $!\necho $? > status\n"
                                        "stty -a > stty.tmp && mv stty.tmp stty.txt\nsleep 120\n");
  ASSERT_EQ(std::system((tmux + "new-session -d -s kill -x 80 -y 25 -e LC_ALL=C.UTF-8 -e TERM=xterm 'sh " +
                         here / "run.sh" + "'")
                            .c_str()),
            0);
  struct Server {
    std::string tmux;
    ~Server() { [[maybe_unused]] int ignored = std::system((tmux + "kill-server 2>/dev/null").c_str()); }
  } server{tmux};

  const auto cursor_shown = [&] { return Output(tmux + "display -p -t kill '#{cursor_flag}'") == "1\n"; };
  ASSERT_TRUE(WaitFor([&] { return board::FileExists(here / "pid"); }));
  // The scan is under way once row 8 shows the first area; the cursor is hidden.
  ASSERT_TRUE(WaitFor([&] { return Output(tmux + "capture-pane -p -t kill").find("1) AREA 1") != std::string::npos; }));
  EXPECT_TRUE(WaitFor([&] { return !cursor_shown(); })) << "the cursor stays visible while the screen is drawn";
  ASSERT_EQ(kill(std::stoi(board::ReadFile(here / "pid")), SIGTERM), 0);
  ASSERT_TRUE(WaitFor([&] { return board::FileExists(here / "status") && board::FileExists(here / "stty.txt"); }));
  EXPECT_EQ(board::ReadFile(here / "status"), "143\n");

  // stty -a lists each mode, with a '-' in front when it is off.
  const std::string modes = board::ReadFile(here / "stty.txt");
  std::set<std::string> words;
  for (std::size_t at = 0; (at = modes.find_first_not_of(" \n;", at)) != std::string::npos;) {
    const std::size_t end = modes.find_first_of(" \n;", at);
    words.insert(modes.substr(at, end - at));
    at = end;
  }
  for (const char* mode : {"icanon", "echo", "icrnl", "isig", "opost"}) {
    EXPECT_EQ(words.count(mode), 1u) << mode << " is off:\n" << modes;
  }
  EXPECT_TRUE(WaitFor(cursor_shown)) << "the cursor is still hidden";

  ParsedList list;
  ASSERT_EQ(ParseList(board::ReadFile(here / "VESTORN.LST"), list), "");
  EXPECT_FALSE(list.has_footer);
}

}  // namespace
}  // namespace qb::testing
