// LoadBoard on several threads against one: the snapshot, read by names (the
// ids are the loader's own), and every recorded failure must come out the
// same for 1, 2 and 8 threads, on whole boards and on damaged ones, in every
// mode. A pending break or termination signal stops the loading and ends the
// run, and no thread is left behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_load.h"
#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "board_plan.h"
#include "file_helpers.h"
#include "in_process_run.h"
#include "platform/run_end.h"
#include "platform/signals.h"
#include "platform/tasks.h"

namespace qb::testing {
namespace {

using board::BoardPlan;

void Put(std::ostringstream& out, const char* what, const std::optional<RunEnd>& end) {
  if (end)
    out << what << ' ' << static_cast<int>(end->kind) << ' ' << end->status << ' ' << end->report << '\n';
}

template <typename Numbers>
void Put(std::ostringstream& out, const char* what, const Numbers& numbers) {
  out << what;
  for (const auto number : numbers) out << ' ' << number;
  out << '\n';
}

void Put(std::ostringstream& out, const char* what, const std::vector<qb::AreaNumber>& areas) {
  out << what;
  for (const qb::AreaNumber area : areas) out << ' ' << area.value;
  out << '\n';
}

std::string NameOf(const BoardSnapshot& board, qb::NameId id) {
  return id.IsNone() ? "-" : "[" + std::string(board.names.Name(id)) + "]";
}

// Everything the walk reads of a snapshot, as text, with each id given by its
// name: each entry's name and comparable form, and for each name held by two
// areas or more its holdings.
std::string Described(const BoardSnapshot& board) {
  std::ostringstream out;
  for (std::size_t area = 1; area <= board.area_names.size(); ++area) {
    const IndexSnapshot& index = board.Index({static_cast<std::uint32_t>(area)});
    out << "area " << area << " [" << board.AreaName({static_cast<std::uint32_t>(area)}) << "] loaded "
        << index.loaded << " opened " << index.opened << " named " << index.named << " repeats a shared name "
        << index.repeats_shared_name << '\n';
    for (const qb::NameId name : index.names)
      out << "  " << NameOf(board, name) << " as " << NameOf(board, board.Comparable(name)) << '\n';
    // Holdings by their areas and counts: their places in the array follow the ids.
    for (const qb::SharedEntry& entry : index.shared)
      out << " shared " << entry.position << " own area "
          << board.holdings[entry.own_holding.value].area.value << " of "
          << board.holdings[board.ClosingHolding(entry.SharedName()).value].before << " listed elsewhere "
          << entry.ListedElsewhere() << '\n';
    Put(out, " read_end", index.read_end);
    Put(out, " close_end", index.close_end);
  }
  Put(out, "areas_in_use", board.areas_in_use);
  Put(out, "area_read_end", board.area_read_end);
  Put(out, "area_close_end", board.area_close_end);
  Put(out, "single_area_end", board.single_area_end);
  Put(out, "table_ends", board.table_ends);
  out << "empty name " << NameOf(board, board.empty_name) << ", " << board.names.Size() << " names\n";
  std::map<std::string, std::string> holdings;  // by comparable name
  for (const IndexSnapshot& index : board.indexes)
    for (const qb::SharedEntry& entry : index.shared) {
      std::ostringstream held;
      for (std::uint32_t k = board.FirstHolding(entry.SharedName()).value;
           k < board.holding_starts[entry.SharedName().value + 1].value; ++k)
        held << ' ' << board.holdings[k].area.value << '/' << board.holdings[k].before;
      holdings[NameOf(board, board.Comparable(entry.name))] = held.str();
    }
  for (const auto& [name, held] : holdings) out << "holdings of " << name << ':' << held << '\n';
  return out.str();
}

// Every id names another name.
void ExpectDistinctNames(const BoardSnapshot& board) {
  std::set<std::string_view> names;
  for (std::uint32_t id = 0; id < board.names.Size(); ++id) names.insert(board.names.Name({id}));
  EXPECT_EQ(names.size(), board.names.Size());
}

// "" when the texts are the same, else the first line where they differ.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  std::istringstream got_lines(got), expected_lines(expected);
  std::string got_line, expected_line;
  for (int line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(got_lines, got_line));
    const bool more_expected = static_cast<bool>(std::getline(expected_lines, expected_line));
    if (!more_got && !more_expected) return "";
    if (!more_got || !more_expected || got_line != expected_line)
      return "line " + std::to_string(line) + ": [" + (more_got ? got_line : "(end)") + "] instead of [" +
             (more_expected ? expected_line : "(end)") + "]";
  }
}

struct Loaded {
  std::string snapshot;  // empty when the loading ended the run
  RunEnd end;
  std::string console;
};

Loaded Load(const std::string& board_dir, unsigned threads, std::uint16_t single_area,
            bool ignore_extensions) {
  InProcessRun run(board_dir, nullptr, {"QUELLBRAND_THREADS=" + std::to_string(threads)});
  run.settings.SingleArea = single_area;
  run.settings.IgnoreExtensions = ignore_extensions;
  Loaded loaded;
  loaded.end = run.RunWalk([&](ScanRun& state) {
    std::optional<TaskTeam> team;
    const BoardSnapshot board = LoadBoard(state, team);
    ExpectDistinctNames(board);
    loaded.snapshot = Described(board);
  });
  loaded.console = run.recording->console_text;
  return loaded;
}

// The board in `board_dir` loads on teams of 2 and 8 threads as on one: the
// same snapshot, the same end and the same console.
void ExpectLoadedAsOnOneThread(const std::string& board_dir, std::uint16_t single_area,
                               bool ignore_extensions) {
  const Loaded one = Load(board_dir, 1, single_area, ignore_extensions);
  for (unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const Loaded many = Load(board_dir, threads, single_area, ignore_extensions);
    EXPECT_EQ(FirstDifference(many.snapshot, one.snapshot), "");
    EXPECT_EQ(many.end.kind, one.end.kind);
    EXPECT_EQ(many.end.report, one.end.report);
    EXPECT_EQ(many.console, one.console);
  }
}

// Names with extensions, many of them in other areas too, and an index of
// more records than are decoded between two looks at the signal flags.
BoardPlan Board(std::uint64_t seed) {
  BoardPlan plan = board::GenerateBoard({.areas = 30, .names = 40, .dupes = 0.4, .seed = seed});
  std::vector<std::string> many;
  for (int k = 0; k < 9000; ++k)
    many.push_back(k % 7 == 0 ? "" : "N" + std::to_string(k % 3000) + (k % 2 ? ".ZIP" : ".ARJ"));
  for (const std::size_t area : {3, 12, 20})
    if (plan.areas[area].name.empty()) plan.areas[area].name = "AREA " + std::to_string(area + 1);
  plan.areas[3].files = many;
  plan.areas[12].files.insert(plan.areas[12].files.end(), many.begin(), many.begin() + 500);
  plan.areas[20].files.push_back("N7");
  return plan;
}

TEST(BoardLoad, TheSnapshotIsTheSameForAnyNumberOfThreads) {
  struct Damaged {
    const char* title;
    void (*damage)(BoardPlan&);
  };
  const Damaged cases[] = {
      {"whole", [](BoardPlan&) {}},
      {"first index missing", [](BoardPlan& s) { s.areas[0].index.missing = true; }},
      {"later index partial", [](BoardPlan& s) { s.areas[9].index.extra = 7; }},
      {"large index cut", [](BoardPlan& s) { s.areas[3].index.cut = 3; }},
      {"FILES.RA partial", [](BoardPlan& s) { s.files_ra.extra = 20; }},
      {"a missing index, a partial index and a partial FILES.RA",
       [](BoardPlan& s) {
         s.areas[5].index.missing = true;
         s.areas[7].index.extra = 1;
         s.files_ra.extra = 1;
       }},
  };
  const struct {
    std::uint16_t single_area;
    bool ignore_extensions;
  } modes[] = {{0, false}, {0, true}, {4, false}, {13, true}, {6, false}, {99, false}};
  for (const Damaged& c : cases) {
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      board::TempDir dir;
      BoardPlan plan = Board(seed);
      c.damage(plan);
      board::WriteBoard(plan, dir.Path());
      for (const auto& mode : modes) {
        SCOPED_TRACE(std::string(c.title) + ", seed " + std::to_string(seed) + ", /S " +
                     std::to_string(mode.single_area) + (mode.ignore_extensions ? ", /NOEXT" : ""));
        ExpectLoadedAsOnOneThread(dir.Path(), mode.single_area, mode.ignore_extensions);
      }
    }
  }
}

// A board of enough names that FinishBoard cuts them into parts on a team of
// threads, each part counted and filled by one thread, where one thread
// makes a single part; some areas hold a name twice.
TEST(BoardLoad, ABoardOfManyNamesIsFinishedInPartsAsOnOneThread) {
  BoardPlan plan = board::GenerateBoard({.areas = 40, .names = 600, .dupes = 0.4, .seed = 3});
  for (const std::size_t area : {2, 17, 30})
    if (!plan.areas[area].name.empty())
      plan.areas[area].files.push_back(plan.areas[area].files.empty() ? "LONE.ZIP"
                                                                      : plan.areas[area].files[0]);
  board::TempDir dir;
  board::WriteBoard(plan, dir.Path());
  const struct {
    std::uint16_t single_area;
    bool ignore_extensions;
  } modes[] = {{0, false}, {0, true}, {5, false}};
  for (const auto& mode : modes) {
    SCOPED_TRACE("/S " + std::to_string(mode.single_area) + (mode.ignore_extensions ? ", /NOEXT" : ""));
    ExpectLoadedAsOnOneThread(dir.Path(), mode.single_area, mode.ignore_extensions);
  }
}

// The threads a board of so many areas in use gets on so many processors.
TEST(BoardLoad, LoadThreadsFollowTheBoardAndTheProcessors) {
  const struct {
    const char* variable;  // nullptr: not set
    std::size_t areas;
    unsigned processors;
    unsigned threads;
  } cases[] = {
      {nullptr, 1000, 15, 15},
      {nullptr, 1000, 64, 16},  // at most 16 by default
      {nullptr, 1000, 3, 3},
      {nullptr, 1000, 2, 2},  // two cores: two threads
      {nullptr, 1000, 1, 1},
      {nullptr, 100, 15, 6},  // one thread for every 16 areas
      {nullptr, 48, 15, 3},
      {nullptr, 47, 15, 2},
      {nullptr, 31, 15, 1},  // one thread alone
      {nullptr, 0, 15, 1},
      {"QUELLBRAND_THREADS=1", 1000, 15, 1},
      {"QUELLBRAND_THREADS=4", 1, 1, 4},
      {"QUELLBRAND_THREADS=64", 5, 15, 64},
      {"QUELLBRAND_THREADS=65", 5, 15, 1},     // more than 64: the default
      {"QUELLBRAND_THREADS=0", 1000, 15, 15},  // not a number of threads: the default
      {"QUELLBRAND_THREADS=x", 1000, 15, 15},
      {"QUELLBRAND_THREADS=", 1000, 15, 15},
      {"QUELLBRAND_THREADS=4x", 1000, 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable ? c.variable : "unset") + ", " + std::to_string(c.areas) +
                 " areas, " + std::to_string(c.processors) + " processors");
    const char* environment[] = {c.variable, nullptr};
    EXPECT_EQ(LoadThreads(environment, c.areas, c.processors), c.threads);
  }
}

int ThreadsOfProcess() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

TEST(BoardLoad, APendingSignalStopsTheLoadingAndEndsTheRun) {
  InstallSignalHandlers();
  board::TempDir dir;
  board::WriteBoard(Board(1), dir.Path());
  // A first load, so that a thread a sanitizer starts with the first of
  // others is counted in.
  EXPECT_EQ(Load(dir.Path(), 4, 0, false).end.kind, EndKind::Normal);
  const int threads_before = ThreadsOfProcess();
  const struct {
    int signal;
    EndKind kind;
    int status;
  } cases[] = {{SIGINT, EndKind::Break, 255},
               {SIGTERM, EndKind::Signal, 128 + SIGTERM},
               {SIGHUP, EndKind::Signal, 128 + SIGHUP}};
  for (unsigned threads : {1u, 4u, 8u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("signal " + std::to_string(c.signal) + ", " + std::to_string(threads) + " threads");
      InProcessRun run(dir.Path(), nullptr, {"QUELLBRAND_THREADS=" + std::to_string(threads)});
      const RunEnd end = run.RunWalk([&](ScanRun& state) {
        std::raise(c.signal);
        std::optional<TaskTeam> team;
        LoadBoard(state, team);
        ADD_FAILURE() << "the board was loaded";
      });
      EXPECT_EQ(end.kind, c.kind);
      EXPECT_EQ(end.status, c.status);
      EXPECT_FALSE(StopRequested());
      EXPECT_EQ(ThreadsOfProcess(), threads_before);
    }
  }
}

}  // namespace
}  // namespace qb::testing
