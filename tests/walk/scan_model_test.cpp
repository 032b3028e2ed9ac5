// The walk against a plain model of the scan loop: for every pairing, every
// current entry shown and compared with every table entry, one key poll after
// each. Both run over the same snapshot of a board; the list, the tally, the
// end, the console and the whole screen must come out the same, and every frame
// the walk presents must be a screen the model showed at a key poll or console
// line, in the same order.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_load.h"
#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "board_plan.h"
#include "dupelist/dupe_list.h"
#include "file_helpers.h"
#include "in_process_run.h"
#include "platform/signal_flags.h"
#include "platform/signals.h"
#include "platform/tasks.h"
#include "radata/ra_files.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"
#include "walk/walk_areas.h"

namespace {

using qb::BoardSnapshot;
using qb::IndexSnapshot;
using qb::ScanRun;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::testing::InProcessRun;

[[noreturn]] void Raise(const qb::RunEnd& end) {
  throw qb::RunEnd(end);
}

std::uint64_t Digest(const qb::ScreenImage& screen) {
  std::uint64_t digest = 14695981039346656037u;
  const auto mix = [&](std::uint64_t byte) { digest = (digest ^ byte) * 1099511628211u; };
  for (const qb::Cell& cell : screen.cells) {
    mix(cell.character);
    mix(cell.attribute);
  }
  mix(static_cast<std::uint64_t>(screen.cursor_row));
  mix(static_cast<std::uint64_t>(screen.cursor_column));
  return digest;
}

// Records a digest of every frame presented and the console text; no keys.
struct Frames {
  std::vector<std::uint64_t> digests;
  std::string console_text;
};

// What a key read finds at the read it is set for: ESC, the break key or SIGTERM.
enum class Interruption { Escape, Break, Terminate };
struct Interrupt {
  int at_read = 0;  // 0: none
  Interruption what = Interruption::Escape;
};

class FrameBackend final : public qb::ScreenBackend {
 public:
  explicit FrameBackend(Frames& frames, Interrupt interrupt = {}) : frames_(frames), interrupt_(interrupt) {}
  bool Interactive() const override { return true; }
  void Present(const qb::ScreenImage& screen) override { frames_.digests.push_back(Digest(screen)); }
  void ReadKeys(std::deque<int>& keys) override {
    if (++reads_ != interrupt_.at_read) return;
    switch (interrupt_.what) {
      case Interruption::Escape:
        keys.push_back(27);
        break;
      case Interruption::Break:
        qb::NoteBreak();
        break;
      case Interruption::Terminate:
        qb::NoteTermination(SIGTERM);
        break;
    }
  }
  void ConsoleText(std::string_view text) override { frames_.console_text.append(text); }
  void Beep() override {}
  void Restore(const qb::ScreenImage&) override {}

 private:
  Frames& frames_;
  Interrupt interrupt_;
  int reads_ = 0;
};

// A second passes at every look, so the platform presents a frame (when the
// screen changed) and reads keys at every look it makes: on call counts alone.
qb::ScreenPlatform::Clock::time_point SteppingClock() {
  static std::int64_t seconds = 0;
  return qb::ScreenPlatform::Clock::time_point(std::chrono::seconds(++seconds));
}

// The model's screens at the moments the walk may present one.
using Observed = std::vector<std::uint64_t>;

void Observe(ScanRun& state, Observed& observed) {
  observed.push_back(Digest(state.Platform.Screen().Image()));
}

void ReportCannotOpen(ScanRun& state, Observed& observed, std::uint32_t area) {
  qb::ReportCannotOpen(state.BoardFiles, qb::IndexFilePath(state.BoardFiles, area));
  Observe(state, observed);
}

std::vector<qb::NameId> LoadTable(ScanRun& state, Observed& observed, const BoardSnapshot& board,
                                  std::uint32_t area) {
  const IndexSnapshot& index = board.Index({area});
  if (!index.opened) {
    ReportCannotOpen(state, observed, area);
    qb::EndRun(qb::EndKind::CannotOpen, qb::kCannotOpenStatus);
  }
  if (index.read_end) Raise(*index.read_end);
  if (index.close_end) Raise(*index.close_end);
  std::vector<qb::NameId> table;
  for (const qb::NameId name : index.names)
    if (!board.Comparable(name).IsNone()) table.push_back(board.Comparable(name));
  return table;
}

void ModelScan(ScanRun& state, Observed& observed, const BoardSnapshot& board, std::uint32_t area) {
  const IndexSnapshot& own = board.Index({area});
  if (!own.opened) {
    ReportCannotOpen(state, observed, area);
    return;
  }
  const auto records = static_cast<std::uint32_t>(board.area_names.size());
  for (std::uint32_t partner = state.Settings.SingleArea != 0 ? 1 : area + 1; partner <= records; ++partner) {
    if (board.AreaName({partner}).empty() || partner == state.Settings.SingleArea) continue;
    const std::vector<qb::NameId> table = LoadTable(state, observed, board, partner);
    for (const qb::NameId name_id : own.names) {
      const std::string name(board.names.Name(name_id));
      const qb::NameId own_comparable = board.Comparable(name_id);
      qb::ShowCurrentFile(state.Platform, name);
      qb::ShowCheckingArea(state.Platform, board.AreaName({partner}));
      if (!own_comparable.IsNone()) {
        for (const qb::NameId comparable : table) {
          if (comparable != own_comparable) continue;
          qb::ShowDupCount(state.Platform, state.List.DupCount);
          qb::RecordDuplicate(state.List, name, area, partner);
        }
      }
      Observe(state, observed);
      qb::CheckAbortKey(state.Platform, state.List.DupCount);
    }
    if (own.read_end) Raise(*own.read_end);
  }
  if (board.area_read_end) Raise(*board.area_read_end);
  if (board.area_close_end) Raise(*board.area_close_end);
  if (own.close_end) Raise(*own.close_end);
}

void ModelWalk(ScanRun& state, Observed& observed, const BoardSnapshot& board) {
  const auto records = static_cast<std::uint32_t>(board.area_names.size());
  if (state.Settings.SingleArea != 0) {
    if (state.Settings.SingleArea > records)
      Raise(board.area_read_end ? *board.area_read_end : *board.single_area_end);
    if (!board.AreaName({state.Settings.SingleArea}).empty()) {
      qb::ShowAreaLabel(state.Platform, state.Settings.SingleArea,
                        board.AreaName({state.Settings.SingleArea}));
      ModelScan(state, observed, board, state.Settings.SingleArea);
    }
  } else {
    for (std::uint32_t area = 1; area <= records; ++area) {
      if (board.AreaName({area}).empty()) continue;
      qb::ShowAreaLabel(state.Platform, area, board.AreaName({area}));
      ModelScan(state, observed, board, area);
    }
    if (board.area_read_end) Raise(*board.area_read_end);
  }
  if (board.area_close_end) Raise(*board.area_close_end);
}

// A file operation the walk makes that fails: the n-th of its kind on `file`.
struct Fault {
  qb::testing::FileCall call = qb::testing::FileCall::Open;
  int n = 0;  // 0: none
  std::string file;
};

// Gives the end of the walked run. `phase` shifts the calls at which the
// platform looks at its clock.
qb::EndKind ExpectSameRun(const BoardPlan& plan, std::uint16_t single_area, bool ignore_extensions,
                          Fault fault = {}, int phase = 0) {
  TempDir board_dir;
  qb::board::WriteBoard(plan, board_dir.Path());
  Frames walked_frames, modelled_frames;
  InProcessRun walked(board_dir.Path(), std::make_unique<FrameBackend>(walked_frames));
  InProcessRun modelled(board_dir.Path(), std::make_unique<FrameBackend>(modelled_frames));
  Observed observed;
  for (InProcessRun* run : {&walked, &modelled}) {
    run->platform.SetClock(SteppingClock);
    run->settings.SingleArea = single_area;
    run->settings.IgnoreExtensions = ignore_extensions;
    qb::DrawStatusFrame(run->platform, ignore_extensions, single_area != 0);
    for (int k = 0; k < phase; ++k) {
      run->platform.Tick();
      run->platform.KeyWaiting();
    }
  }
  Observe(modelled.state, observed);
  const auto arm = [&](InProcessRun& run) {
    if (fault.n != 0) run.files.FailNth(fault.call, fault.n, EIO, fault.file);
  };
  const qb::RunEnd walked_end = walked.RunWalk([&](ScanRun& state) {
    arm(walked);
    qb::WalkAreas(state);
  });
  const qb::RunEnd modelled_end = modelled.RunWalk([&](ScanRun& state) {
    arm(modelled);
    std::optional<qb::TaskTeam> team;
    ModelWalk(state, observed, qb::LoadBoard(state, team));
  });

  EXPECT_EQ(walked_end.kind, modelled_end.kind);
  EXPECT_EQ(walked_end.status, modelled_end.status);
  EXPECT_EQ(walked_end.report, modelled_end.report);
  EXPECT_EQ(walked.DataLines(), modelled.DataLines());
  EXPECT_EQ(walked.list.DupCount, modelled.list.DupCount);
  EXPECT_EQ(walked_frames.console_text, modelled_frames.console_text);
  std::size_t seen = 0;
  for (std::size_t frame = 0; frame < walked_frames.digests.size(); ++frame) {
    while (seen < observed.size() && observed[seen] != walked_frames.digests[frame]) ++seen;
    if (seen < observed.size()) continue;
    ADD_FAILURE() << "frame " << frame + 1 << " of " << walked_frames.digests.size()
                  << " is no screen the model showed by then";
    break;
  }
  // The first cell that differs, if any.
  for (int cell = 0; cell < qb::VirtualScreen::kRows * qb::VirtualScreen::kColumns; ++cell) {
    const int row = 1 + cell / qb::VirtualScreen::kColumns, column = 1 + cell % qb::VirtualScreen::kColumns;
    if (walked.platform.Screen().At(row, column) == modelled.platform.Screen().At(row, column)) continue;
    ADD_FAILURE() << "the screens differ at row " << row << " column " << column;
    break;
  }
  return walked_end.kind;
}

BoardPlan Generated(std::uint64_t seed, std::size_t areas = 9, std::size_t names = 6) {
  return qb::board::GenerateBoard({.areas = areas, .names = names, .dupes = 0.4, .seed = seed});
}

TEST(ScanModel, GeneratedBoardsInEveryMode) {
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const BoardPlan plan = Generated(seed);
    const int phase = static_cast<int>(seed * 7 % 32);
    ExpectSameRun(plan, 0, false, {}, phase);
    ExpectSameRun(plan, 0, true, {}, phase);
    ExpectSameRun(plan, static_cast<std::uint16_t>(1 + seed % 9), seed % 2 == 0, {}, phase);
  }
}

// Area names wider than the 50-column field run on into the rows below, over
// the duplicate count; whatever the walk leaves out must not change the screen.
TEST(ScanModel, WideAreaNamesAndEmptyAreas) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BoardPlan plan = Generated(seed, 10, 4);
    const std::size_t widths[] = {163, 51, 120, 10, 160, 70, 163, 50, 140, 30};
    for (std::size_t k = 0; k < plan.areas.size(); ++k) {
      if (plan.areas[k].name.empty()) continue;
      plan.areas[k].name = std::string(widths[(k + seed) % 10], static_cast<char>('a' + k));
    }
    plan.areas[seed % 10].files.clear();
    ExpectSameRun(plan, 0, false, {}, static_cast<int>(seed * 5 % 32));
    ExpectSameRun(plan, 3, false, {}, static_cast<int>(seed * 3 % 32));
  }
}

// Many frames over boards where most area names run on over the tally (161 to
// 163 bytes reach its columns) and names stand in many areas, so that a frame
// falls between every kind of held-back write.
TEST(ScanModel, EveryFrameWithLongAreaNamesOverTheTally) {
  const std::size_t widths[] = {163, 161, 162, 50, 163, 120, 160, 10, 163, 51, 162};
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BoardPlan plan = qb::board::GenerateBoard({.areas = 24, .names = 10, .dupes = 0.7, .seed = seed});
    for (std::size_t k = 0; k < plan.areas.size(); ++k) {
      if (plan.areas[k].name.empty()) continue;
      plan.areas[k].name = std::string(widths[(k * seed) % 11], static_cast<char>('A' + k));
    }
    for (int phase : {0, 9, 31}) {
      SCOPED_TRACE("phase " + std::to_string(phase));
      ExpectSameRun(plan, 0, false, {}, phase);
      ExpectSameRun(plan, 0, true, {}, phase);
      ExpectSameRun(plan, static_cast<std::uint16_t>(2 + seed), false, {}, phase);
    }
  }
}

// Boards whose matches grow with the square of their size: one name many times
// over in two areas, every name in every area, lines that fill up while the
// same name keeps matching, and under /NOEXT names of one base listed under
// different first areas. The walk counts most of their matches without
// visiting them; list, tally and every frame must still be the model's.
TEST(ScanModel, BoardsOfManyMatchesPerName) {
  const auto copies = [](std::string name, std::size_t count) {
    return std::vector<std::string>(count, name);
  };
  const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Hostile {
    const char* title;
    BoardPlan plan;
  };
  std::vector<Hostile> boards;
  {
    BoardPlan twin;
    twin.areas = {qb::board::Area("One", copies("X.ZIP", 300)), qb::board::Area("Two", copies("X.ZIP", 300))};
    boards.push_back({"one name 300 times in two areas", twin});
  }
  {
    BoardPlan crowd;
    std::vector<std::string> names;
    for (int k = 0; k < 12; ++k) names.push_back("N" + std::to_string(k) + ".ZIP");
    for (int area = 0; area < 60; ++area)
      crowd.areas.push_back(qb::board::Area("Crowd " + std::to_string(area), names));
    crowd.areas[7] = qb::board::UnusedArea();
    boards.push_back({"every name in every area", crowd});
  }
  {
    BoardPlan filling;
    for (int area = 0; area < 50; ++area) {
      std::vector<std::string> files = {"A.ZIP", "", "B" + std::to_string(area % 3) + ".ARJ"};
      if (area % 4 == 0) files = joined(files, copies("A.ZIP", 3));
      if (area % 5 == 1) files = joined(copies("", 2), joined(files, {"LONG_NAME_OF_A_FILE.ZIP"}));
      filling.areas.push_back(
          qb::board::Area(std::string(area % 7 == 0 ? 163 : 20, static_cast<char>('a' + area % 26)), files));
    }
    boards.push_back({"lines that fill while names match on", filling});
  }
  {
    BoardPlan bases;
    bases.areas = {qb::board::Area("1", {"FOO.ZIP", "BAR.TXT"}), qb::board::Area("2", {"FOO.ARJ", "FOO.ZIP"}),
                   qb::board::Area("3", {"FOO", "FOO.ARJ", "BAR.ZIP", "FOO.ZIP"}),
                   qb::board::Area("4", joined(copies("FOO.LZH", 20), {"BAR.TXT"})),
                   qb::board::Area("5", {"FOO.ARJ"})};
    boards.push_back({"names of one base under several first areas", bases});
  }
  for (const Hostile& board : boards) {
    SCOPED_TRACE(board.title);
    for (int phase : {0, 13}) {
      ExpectSameRun(board.plan, 0, false, {}, phase);
      ExpectSameRun(board.plan, 0, true, {}, phase);
      ExpectSameRun(board.plan, 2, false, {}, phase);
      ExpectSameRun(board.plan, 3, true, {}, phase);
    }
  }
}

// The walk counts a chunk of areas (256 at most) on the team while it enters
// the steps of the chunk before: on a board of more areas than a chunk holds,
// each area the first of a name it shares with the next and every area
// holding one of seven names listed in the first chunk, the walk is the
// model's.
TEST(ScanModel, MoreAreasThanAChunk) {
  BoardPlan plan;
  for (int area = 0; area < 300; ++area)
    plan.areas.push_back(qb::board::Area(
        std::to_string(area), {"F" + std::to_string(area % 7) + ".ZIP", "P" + std::to_string(area) + ".ZIP",
                               "P" + std::to_string(area - 1) + ".ZIP"}));
  ExpectSameRun(plan, 0, false);
}

TEST(ScanModel, DamagedFilesEndTheRunAtTheSameMoment) {
  struct Damaged {
    const char* title;
    void (*damage)(BoardPlan&);
  };
  const Damaged cases[] = {
      {"FILES.RA partial", [](BoardPlan& s) { s.files_ra.extra = 20; }},
      {"first index missing", [](BoardPlan& s) { s.areas[0].index.missing = true; }},
      {"later index missing", [](BoardPlan& s) { s.areas[5].index.missing = true; }},
      {"first index partial", [](BoardPlan& s) { s.areas[0].index.extra = 7; }},
      {"later index partial", [](BoardPlan& s) { s.areas[4].index.cut = 3; }},
      {"two failures",
       [](BoardPlan& s) {
         s.areas[0].index.missing = true;
         s.areas[6].index.extra = 1;
         s.files_ra.extra = 1;
       }},
  };
  for (const Damaged& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.title) + ", seed " + std::to_string(seed));
      BoardPlan plan = Generated(seed);
      c.damage(plan);
      ExpectSameRun(plan, 0, false);
      ExpectSameRun(plan, 1, false);
      ExpectSameRun(plan, 6, false);
      ExpectSameRun(plan, 40, false);
    }
  }
}

// Failed reads and closes (EIO) of FILES.RA and of each index, one at a time.
TEST(ScanModel, FailedReadsAndClosesEndTheRunAtTheSameMoment) {
  const BoardPlan plan = Generated(3, 6, 4);
  std::vector<std::string> files = {"/FILES.RA"};
  for (int area = 1; area <= 6; ++area) files.push_back("/FDB" + std::to_string(area) + ".Idx");
  int failures = 0;
  for (qb::testing::FileCall call : {qb::testing::FileCall::Read, qb::testing::FileCall::Close}) {
    for (const std::string& file : files) {
      SCOPED_TRACE((call == qb::testing::FileCall::Read ? "read of " : "close of ") + file);
      for (std::uint16_t single_area : {0, 2})
        failures += ExpectSameRun(plan, single_area, false, {call, 1, file}) == qb::EndKind::Failure;
    }
  }
  EXPECT_GT(failures, 16);  // most of the faults are met
}

// What one walk leaves: its end, list, tally, frames and console text.
struct WalkOutcome {
  qb::RunEnd end;
  std::vector<std::string> lines;
  std::int64_t tally = 0;
  Frames frames;
};

WalkOutcome Walk(const std::string& board_dir, const char* threads, const qb::ScanSettings& settings,
                 Interrupt interrupt) {
  WalkOutcome outcome;
  InProcessRun run(board_dir, std::make_unique<FrameBackend>(outcome.frames, interrupt), {threads});
  run.platform.SetClock(SteppingClock);
  run.settings = settings;
  qb::DrawStatusFrame(run.platform, settings.IgnoreExtensions, settings.SingleArea != 0);
  outcome.end = run.RunWalk([](ScanRun& state) { qb::WalkAreas(state); });
  qb::ClearBreak();
  qb::ClearTermination();
  outcome.lines = run.DataLines();
  outcome.tally = run.list.DupCount;
  return outcome;
}

// The walk counts its areas on the team's threads, a chunk of them at a time,
// and enters their steps on the main thread: on four threads it must make the
// list, tally, frames and end of one thread, wherever ESC, the break key or a
// termination signal cuts the run short. The board has more areas than a
// chunk, lines that fill while their names go on matching, and names that
// /NOEXT and --ignore-case merge under several first areas. (/S scans one
// area: nothing to share out.)
TEST(ParallelWalk, CutsTheRunWhereOneThreadDoes) {
  BoardPlan plan = qb::board::GenerateBoard({.areas = 300, .names = 5, .dupes = 0.5, .seed = 9});
  for (std::size_t k = 0; k < plan.areas.size(); ++k) {
    if (plan.areas[k].name.empty()) continue;
    plan.areas[k].files.push_back(k % 3 == 0 ? "everywhere.zip" : "EVERYWHERE.ZIP");
    if (k % 50 == 7) plan.areas[k].files.push_back(k % 100 == 7 ? "BASE.ARJ" : "BASE.ZIP");
  }
  TempDir board_dir;
  qb::board::WriteBoard(plan, board_dir.Path());

  // Every name compared as stored, and names merged by /NOEXT and --ignore-case.
  std::vector<qb::ScanSettings> modes(2);
  modes[1].IgnoreExtensions = true;
  modes[1].IgnoreCase = true;
  int cut = 0;
  for (const Interruption what : {Interruption::Escape, Interruption::Break, Interruption::Terminate}) {
    for (int at_read = 0; at_read < 1500; at_read += 257) {
      for (const qb::ScanSettings& settings : modes) {
        SCOPED_TRACE("interruption " + std::to_string(static_cast<int>(what)) + " at read " +
                     std::to_string(at_read) + (settings.IgnoreCase ? ", names merged" : ""));
        const WalkOutcome one = Walk(board_dir.Path(), "QUELLBRAND_THREADS=1", settings, {at_read, what});
        const WalkOutcome four = Walk(board_dir.Path(), "QUELLBRAND_THREADS=4", settings, {at_read, what});
        EXPECT_EQ(four.end.kind, one.end.kind);
        EXPECT_EQ(four.end.status, one.end.status);
        EXPECT_EQ(four.lines, one.lines);
        EXPECT_EQ(four.tally, one.tally);
        EXPECT_EQ(four.frames.digests, one.frames.digests);
        EXPECT_EQ(four.frames.console_text, one.frames.console_text);
        cut += one.end.kind != qb::EndKind::Normal;
      }
    }
  }
  EXPECT_GT(cut, 10);  // most interruptions come before the walk's end
}

}  // namespace
