// The real program killed in the middle of a long run. A clean run first gives
// the finished list; then runs are held at areas spread over the walk, and at
// the moment a write-out's new file is complete but not yet renamed, and
// ended there with SIGKILL, SIGTERM, SIGINT and the others. Whatever the
// moment, VESTORN.LST must be a whole list the finished one passed through:
// the header, whole CR LF data lines, each the finished line or a front part
// of it, and a footer only when the run had finished.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "held_run.h"
#include "list_check.h"
#include "long_board.h"
#include "process.h"
#include "shell.h"
#include "started_process.h"
#include "tmux_pane.h"

namespace qb::testing {
namespace {

// A thousand areas of 200 names, each name in twenty areas, so that new lines
// join the list all through the walk.
constexpr int kLongBoardAreas = 1000;
void WriteLongBoard(const std::string& directory) {
  board::WriteBoard(LongBoard(kLongBoardAreas, 200, 10), directory);
}

// The held program in its own session (so headless) in `directory`.
pid_t Start(const std::string& directory, const std::string& ra, const HoldPoints& holds) {
  return StartProgramBinary(QUELLBRAND_HELD_BINARY, {}, directory, {"RA=" + ra, holds.Environment()});
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Where a run is held when its signal goes.
std::string AtArea(int area) {
  return "area-" + std::to_string(area);
}
// The list's `n`th write-out (the header's is the first) with its new file
// complete beside the list, before the rename: VESTORN.$$$ stands.
std::string AtWriteOut(int n) {
  return "replace-VESTORN.LST-" + std::to_string(n);
}

struct Trial {
  Trial(int signal_number, std::string where) : signal(signal_number), point(std::move(where)) {}
  int signal;
  std::string point;
  int status = 0;  // from waitpid
  bool during_write() const { return point.rfind("replace-", 0) == 0; }
};

void RunTrial(const std::string& directory, const std::string& ra, Trial& trial) {
  unlink((directory + "/VESTORN.LST").c_str());
  unlink((directory + "/VESTORN.$$$").c_str());
  HoldPoints holds;
  holds.Ask(trial.point);
  const pid_t pid = Start(directory, ra, holds);
  const bool held = holds.WaitHeld(trial.point);
  if (held) kill(pid, trial.signal);
  holds.Release(trial.point);
  trial.status = Wait(pid);
  ASSERT_TRUE(held) << "the run never came to " << trial.point << "; status " << trial.status;
}

class KillConsistency : public ::testing::Test {
 protected:
  // One board and its finished list for the suite.
  static void SetUpTestSuite() {
    shared_ = new Shared;
    WriteLongBoard(shared_->dir / "ra");
    const HoldPoints none;
    shared_->clean_status = Wait(Start(shared_->dir.Path(), shared_->dir / "ra", none));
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
    std::printf("clean run: %d areas, %zu data lines, tally %lld\n", kLongBoardAreas, finished_.lines.size(),
                finished_.tally);
  }

  const std::string& Directory() const { return shared_->dir.Path(); }
  std::string Board() const { return shared_->dir / "ra"; }

  // The list after a trial, checked against the finished one. A run held
  // at the header's write-out has left no list yet.
  void CheckList(const Trial& trial) {
    const std::string path = Directory() + "/VESTORN.LST";
    if (!FileExists(path)) return;
    ParsedList list;
    const std::string text = board::ReadFile(path);
    ASSERT_EQ(ParseList(text, list), "") << "torn list";
    if (list.has_footer) {
      EXPECT_EQ(text, shared_->finished_text);
    } else {
      EXPECT_EQ(IsEarlierStateOf(list, finished_), "");
    }
    std::printf("  %s at %s%s: %zu data lines%s\n", strsignal(trial.signal), trial.point.c_str(),
                trial.during_write() ? " (write-out under way)" : "", list.lines.size(),
                list.has_footer ? " and the footer" : "");
  }

 private:
  struct Shared {
    board::TempDir dir;
    int clean_status = 0;
    std::string finished_text;
  };
  static inline Shared* shared_ = nullptr;
  ParsedList finished_;
};

TEST_F(KillConsistency, SigkillLeavesAWholeListOfSomeMatch) {
  std::vector<Trial> trials;
  constexpr int kSpread = 8;
  for (int k = 0; k < kSpread; ++k)
    trials.emplace_back(SIGKILL, AtArea(kLongBoardAreas * (2 * k + 1) / (2 * kSpread)));
  // While the header's write-out and the next are under way.
  trials.emplace_back(SIGKILL, AtWriteOut(1));
  trials.emplace_back(SIGKILL, AtWriteOut(2));
  for (Trial& trial : trials) {
    SCOPED_TRACE("SIGKILL at " + trial.point);
    RunTrial(Directory(), Board(), trial);
    EXPECT_TRUE(WIFSIGNALED(trial.status) && WTERMSIG(trial.status) == SIGKILL) << trial.status;
    CheckList(trial);
  }
}

// Every ending signal is acted on at the next key poll: the run writes out
// what it has and ends with 128 + the signal, or with the break key's 255,
// also when it comes while a write-out is under way, leaving the list last
// written out. None leaves a VESTORN.$$$.
TEST_F(KillConsistency, SignalsLeaveAWholeListAndNoTemporaryFile) {
  const struct {
    int signal;
    int status;
    std::vector<double> shares;   // of the walk's areas
    std::vector<int> write_outs;  // also: as this write-out is under way
  } signals[] = {{SIGTERM, 143, {0.35, 0.7}, {2}}, {SIGINT, 255, {0.35, 0.7}, {}},
                 {SIGHUP, 129, {0.5}, {}},         {SIGQUIT, 131, {0.5}, {}},
                 {SIGUSR1, 138, {0.5}, {1, 2}},    {SIGALRM, 142, {0.5}, {1}}};
  for (const auto& s : signals) {
    std::vector<Trial> trials;
    for (double share : s.shares)
      trials.emplace_back(s.signal, AtArea(static_cast<int>(kLongBoardAreas * share)));
    for (int n : s.write_outs) trials.emplace_back(s.signal, AtWriteOut(n));
    for (Trial& trial : trials) {
      SCOPED_TRACE(std::string(strsignal(s.signal)) + " at " + trial.point);
      RunTrial(Directory(), Board(), trial);
      ASSERT_TRUE(WIFEXITED(trial.status)) << "killed by the signal itself: " << trial.status;
      EXPECT_EQ(WEXITSTATUS(trial.status), s.status);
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

// The program in a detached 80 x 25 tmux pane on a private socket; the held
// program when the test gives hold points. Once it has ended the shell notes
// its status and the terminal's modes (stty -a, run in the pane).
class Pane {
 public:
  Pane(const std::string& ra, Launch launch, const HoldPoints* holds = nullptr)
      : tmux_(here_.Path(), "kill") {
    const std::string program = holds != nullptr ? QUELLBRAND_HELD_BINARY : QUELLBRAND_BINARY;
    const std::string note_pid = "echo $! > pid.tmp && mv pid.tmp pid\n";
    std::string script = "cd " + here_.Path() + "\nexport RA=" + ra + "\n";
    if (holds != nullptr) script += "export " + holds->Environment() + "\n";
    std::string note_status = "echo $? > status.tmp && mv status.tmp status\n";
    switch (launch) {
      case Launch::NoJobControl:
        script += program + " &\n" + note_pid + "wait $!\n";
        break;
      case Launch::Foreground:
        script += "set -m\nsh -c 'echo $$ > pid.tmp && mv pid.tmp pid && exec " + program +
                  "'\nwhile [ ! -e resume ]; do sleep 0.02; done\nfg >/dev/null\n";
        break;
      case Launch::Background:
        // With job control, a shell forgets a background job that has ended
        // by the time it comes to `wait $!` (which then gives 127): the job
        // notes its own status, and the shell waits for every job.
        script += "set -m\n(" + program + "; echo $? > status.tmp) &\nwait\n";
        note_status = "mv status.tmp status\n";
        break;
    }
    script += note_status + "stty -a > stty.tmp && mv stty.tmp stty.txt\nsleep 120\n";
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
  std::set<std::string> Modes() { return ModeWords(Output("stty -a -F " + tmux_.Tty())); }
  // The scan is under way once row 8 shows an area; the cursor is hidden.
  bool Scanning() {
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

// Signals under a real terminal, mid-scan (the run held at area 2): each is
// acted on at the next key poll and gives the terminal back: its cooked modes, the cursor shown, and that on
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
    HoldPoints holds;
    holds.Ask(AtArea(2));
    Pane pane(Board(), Launch::NoJobControl, &holds);
    ASSERT_TRUE(pane.Started());
    const pid_t pid = pane.Pid();
    ASSERT_TRUE(holds.WaitHeld(AtArea(2))) << pane.Screen();
    ASSERT_TRUE(pane.Scanning()) << pane.Screen();
    ASSERT_EQ(kill(pid, s.signal), 0);
    holds.Release(AtArea(2));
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
// The run, held at area 2 all the while, then goes on to its ESC.
TEST_F(KillConsistency, StopAndContinueUnderATerminal) {
  if (!qb::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  HoldPoints holds;
  holds.Ask(AtArea(2));
  Pane pane(Board(), Launch::Foreground, &holds);
  ASSERT_TRUE(pane.Started());
  const pid_t pid = pane.Pid();
  ASSERT_TRUE(holds.WaitHeld(AtArea(2))) << pane.Screen();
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
  holds.Release(AtArea(2));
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
