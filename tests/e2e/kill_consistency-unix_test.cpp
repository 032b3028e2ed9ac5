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

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "list_check.h"
#include "long_board.h"
#include "process.h"
#include "shell.h"
#include "tmux_pane.h"

namespace qb::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// A thousand areas of `names` names, each name in twenty areas, so that new
// lines join the list all through the run: its work grows with the entries.
constexpr int kLongBoardAreas = 1000;
void WriteLongBoard(const std::string& directory, int names) {
  board::WriteBoard(LongBoard(kLongBoardAreas, names, names / 20), directory);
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
  double at;                  // seconds after the start
  int after_replacements;     // not 0: instead, once the list has been replaced this often after its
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
    int names = 200;
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::filesystem::remove_all(shared_->dir / "ra");
      WriteLongBoard(shared_->dir / "ra", names);
      const Clock::time_point start = Clock::now();
      shared_->clean_status = Wait(Start(shared_->dir.Path(), shared_->dir / "ra"));
      shared_->duration = Seconds(Clock::now() - start).count();
      if (shared_->duration > kTarget / 1.6 && shared_->duration < kTarget * 1.6) break;
      const int sized = std::clamp(static_cast<int>(names * kTarget / shared_->duration) / 20 * 20, 20, 4000);
      if (sized == names) break;
      names = sized;
    }
    shared_->names = names;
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
    std::printf("clean run: %d areas of %d names, %.2f s, %zu data lines, tally %lld\n", kLongBoardAreas,
                shared_->names, shared_->duration, finished_.lines.size(), finished_.tally);
  }

  const std::string& Directory() const { return shared_->dir.Path(); }
  std::string Board() const { return shared_->dir / "ra"; }
  double Duration() const { return shared_->duration; }

  // The list after a trial, checked against the finished one. A list with its
  // footer is the finished list, also when the kill came after the footer's
  // write-out but before the program had exited.
  void CheckList(const Trial& trial) {
    const std::string path = Directory() + "/VESTORN.LST";
    if (!FileExists(path)) {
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
    int names = 0;  // in each area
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

// SIGTERM, SIGHUP, SIGQUIT and SIGINT are acted on at the next key poll: the
// run writes out what it has and ends with 128 + the signal, or with the
// break key's 255. SIGUSR1 and SIGALRM end the process in their handler with
// 128 + the signal, also while a write-out is under way (they wait for it),
// leaving the list last written out. None leaves a VESTORN.$$$.
TEST_F(KillConsistency, SignalsLeaveAWholeListAndNoTemporaryFile) {
  const struct {
    int signal;
    int status;
    std::vector<double> shares;     // of the clean run's length
    std::vector<int> replacements;  // also: as a write-out after so many is under way
  } signals[] = {{SIGTERM, 143, {0.35, 0.7}, {2}}, {SIGINT, 255, {0.35, 0.7}, {}},
                 {SIGHUP, 129, {0.5}, {}},         {SIGQUIT, 131, {0.5}, {}},
                 {SIGUSR1, 138, {0.5}, {1, 2}},    {SIGALRM, 142, {0.5}, {1}}};
  for (const auto& s : signals) {
    std::vector<Trial> trials;
    for (double share : s.shares) trials.emplace_back(s.signal, Duration() * share);
    for (int replacements : s.replacements) trials.emplace_back(s.signal, 0, replacements);
    for (Trial& trial : trials) {
      SCOPED_TRACE(std::string(strsignal(s.signal)) + " at " + std::to_string(trial.at) + " or after " +
                   std::to_string(trial.after_replacements) + " write-outs");
      RunTrial(Directory(), Board(), trial);
      if (!trial.finished) {
        ASSERT_TRUE(WIFEXITED(trial.status)) << "killed by the signal itself: " << trial.status;
        EXPECT_EQ(WEXITSTATUS(trial.status), s.status);
      }
      EXPECT_FALSE(FileExists(Directory() + "/VESTORN.$$$"));
      CheckList(trial);
    }
  }
}

// The words of `stty -a`: each mode, with a '-' in front when it is off.
std::set<std::string> ModeWords(const std::string& modes) {
  std::set<std::string> words;
  for (std::size_t at = 0; (at = modes.find_first_not_of(" \n;", at)) != std::string::npos;) {
    const std::size_t end = modes.find_first_of(" \n;", at);
    words.insert(modes.substr(at, end - at));
    at = end;
  }
  return words;
}

// The modes a shell works in, as stty -a shows them; raw mode turns the first
// two off.
constexpr const char* kCookedModes[] = {"icanon", "echo", "icrnl", "isig", "opost"};

// How the shell in the pane starts the program.
enum class Launch {
  // Without job control the program stays in the pane's foreground process
  // group, so it owns the terminal as it would when run by hand.
  NoJobControl,
  // With job control, as a job of its own in the foreground; when it stops,
  // the shell takes the terminal back and waits for a file "resume" to
  // appear before it brings the job back with fg.
  Foreground,
  // With job control, as a job of its own in the background (quellbrand &).
  Background,
};

// The program in a detached 80 x 25 tmux pane on a private socket. Once it
// has ended the shell notes its status and the terminal's modes (stty -a, run
// in the pane).
class Pane {
 public:
  Pane(const std::string& ra, Launch launch) : tmux_(here_.Path(), "kill") {
    const std::string program = QUELLBRAND_BINARY;
    const std::string note_pid = "echo $! > pid.tmp && mv pid.tmp pid\n";
    std::string script = "cd " + here_.Path() + "\nexport RA=" + ra + "\n";
    switch (launch) {
      case Launch::NoJobControl:
        script += program + " &\n" + note_pid + "wait $!\n";
        break;
      case Launch::Foreground:
        script += "set -m\nsh -c 'echo $$ > pid.tmp && mv pid.tmp pid && exec " + program +
                  "'\nwhile [ ! -e resume ]; do sleep 0.02; done\nfg >/dev/null\n";
        break;
      case Launch::Background:
        script += "set -m\n" + program + " &\n" + note_pid + "wait $!\n";
        break;
    }
    script += "echo $? > status\nstty -a > stty.tmp && mv stty.tmp stty.txt\nsleep 120\n";
    board::WriteFile(here_ / "run.sh", script);
    started_ = tmux_.Start("sh " + here_ / "run.sh") == 0;
  }

  bool Started() const { return started_; }
  const board::TempDir& Here() const { return here_; }
  pid_t Pid() {
    if (!WaitFor([&] { return FileExists(here_ / "pid"); })) return -1;
    return std::stoi(board::ReadFile(here_ / "pid"));
  }
  std::string Screen() { return tmux_.Screen(); }
  std::string Row(int row) { return tmux_.Row(row); }
  bool CursorShown() { return tmux_.CursorShown(); }
  std::string Cursor() { return tmux_.Cursor(); }
  void Type(const std::string& keys) { tmux_.Type(keys); }
  // The pane's terminal modes now, read from outside.
  std::set<std::string> Modes() {
    std::string tty = tmux_.Display("#{pane_tty}");
    if (!tty.empty()) tty.pop_back();
    return ModeWords(Output("stty -a -F " + tty));
  }
  // The scan is under way once row 8 shows the first area; the cursor is hidden.
  bool Scanning() {
    // Any area: under load the first one may pass between two looks.
    return WaitFor([&] { return Screen().find(") AREA ") != std::string::npos; }) &&
           WaitFor([&] { return !CursorShown(); });
  }
  // The exit status the shell noted, and the modes it then worked in.
  bool Ended() {
    return WaitFor([&] { return FileExists(here_ / "status") && FileExists(here_ / "stty.txt"); });
  }
  std::string Status() { return board::ReadFile(here_ / "status"); }
  std::set<std::string> ModesAfter() { return ModeWords(board::ReadFile(here_ / "stty.txt")); }

 private:
  board::TempDir here_;
  qb::testing::TmuxPane tmux_;
  bool started_ = false;
};

bool Stopped(pid_t pid) {
  const std::string stat = board::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t after_name = stat.rfind(')');
  return after_name != std::string::npos && stat.compare(after_name, 3, ") T") == 0;
}

// Signals under a real terminal, mid-scan: SIGTERM and SIGQUIT are acted on
// at the next key poll, the others end the process in their handler. Each
// gives the terminal back: its cooked modes, the cursor shown, and that on
// the line below the screen, which in a 25-row pane has scrolled the screen
// up one row.
TEST_F(KillConsistency, SignalsUnderATerminalGiveItBack) {
  if (!qb::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    int signal;
    const char* status;
  } signals[] = {{SIGTERM, "143\n"}, {SIGQUIT, "131\n"}, {SIGUSR1, "138\n"}, {SIGALRM, "142\n"}};
  for (const auto& s : signals) {
    SCOPED_TRACE(strsignal(s.signal));
    Pane pane(Board(), Launch::NoJobControl);
    ASSERT_TRUE(pane.Started());
    const pid_t pid = pane.Pid();
    ASSERT_TRUE(pane.Scanning()) << pane.Screen();
    ASSERT_EQ(kill(pid, s.signal), 0);
    ASSERT_TRUE(pane.Ended());
    EXPECT_EQ(pane.Status(), s.status);
    const std::set<std::string> modes = pane.ModesAfter();
    for (const char* mode : kCookedModes) EXPECT_EQ(modes.count(mode), 1u) << mode << " is off";
    EXPECT_TRUE(WaitFor([&] { return pane.CursorShown(); })) << "the cursor is still hidden";
    EXPECT_EQ(pane.Cursor(), "0 24\n");
    EXPECT_NE(pane.Row(24).find("Hit ESCAPE To Abort Scanning"), std::string::npos) << pane.Screen();

    ParsedList list;
    ASSERT_EQ(ParseList(board::ReadFile(pane.Here() / "VESTORN.LST"), list), "");
    EXPECT_FALSE(list.has_footer);
  }
}

// Job control: SIGTSTP from elsewhere stops the program with the terminal
// given back (cooked, the cursor shown), so the shell has it and what is
// typed meanwhile is echoed as usual; fg continues it, and it takes the
// terminal again, raw, and draws the whole screen anew over what was echoed.
// The run then goes on to its ESC.
TEST_F(KillConsistency, StopAndContinueUnderATerminal) {
  if (!qb::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Pane pane(Board(), Launch::Foreground);
  ASSERT_TRUE(pane.Started());
  const pid_t pid = pane.Pid();
  ASSERT_TRUE(pane.Scanning()) << pane.Screen();
  ASSERT_EQ(pane.Modes().count("icanon"), 0u);

  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(WaitFor([&] { return Stopped(pid); }));
  const std::set<std::string> stopped = pane.Modes();
  for (const char* mode : kCookedModes) EXPECT_EQ(stopped.count(mode), 1u) << mode << " is off while stopped";
  EXPECT_TRUE(pane.CursorShown());
  pane.Type("typed-meanwhile");
  EXPECT_TRUE(WaitFor([&] { return pane.Screen().find("typed-meanwhile") != std::string::npos; }));

  board::WriteFile(pane.Here() / "resume", "");
  EXPECT_TRUE(WaitFor([&] {
    const std::set<std::string> modes = pane.Modes();
    return modes.count("-icanon") == 1 && modes.count("-echo") == 1;
  })) << "raw mode not taken again";
  EXPECT_TRUE(WaitFor([&] { return pane.Screen().find("typed-meanwhile") == std::string::npos; }))
      << pane.Screen();
  EXPECT_NE(pane.Row(1).find("Quellbrand v2.00"), std::string::npos) << pane.Screen();
  EXPECT_NE(pane.Row(25).find("Hit ESCAPE To Abort Scanning"), std::string::npos) << pane.Screen();

  pane.Type("Escape");
  ASSERT_TRUE(pane.Ended());
  EXPECT_EQ(pane.Status(), "0\n");
  const std::set<std::string> modes = pane.ModesAfter();
  for (const char* mode : kCookedModes) EXPECT_EQ(modes.count(mode), 1u) << mode << " is off";
}

// Started in the background of a shell with job control, the program is not
// in the terminal's foreground process group: it runs headless to the end
// instead of stopping at SIGTTOU, and leaves the terminal alone.
TEST_F(KillConsistency, StartedInTheBackgroundRunsHeadless) {
  if (!qb::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  board::TempDir board;
  board::BoardPlan plan;
  plan.areas = {board::Area("ONE", {"FOO.ZIP"}), board::Area("TWO", {"FOO.ZIP"})};
  board::WriteBoard(plan, board.Path());
  Pane pane(board.Path(), Launch::Background);
  ASSERT_TRUE(pane.Started());
  ASSERT_TRUE(pane.Ended()) << pane.Screen();
  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.Screen().find("Current Area"), std::string::npos) << pane.Screen();
  const std::set<std::string> modes = pane.ModesAfter();
  for (const char* mode : kCookedModes) EXPECT_EQ(modes.count(mode), 1u) << mode << " is off";
  ParsedList list;
  ASSERT_EQ(ParseList(board::ReadFile(pane.Here() / "VESTORN.LST"), list), "");
  EXPECT_TRUE(list.has_footer);
}

}  // namespace
}  // namespace qb::testing
