// The walk against a plain model of the scan loop: for every pairing, every
// current entry shown and compared with every table entry, one key poll after
// each. Both run over the same snapshot of a board; the list, the tally, the
// end, the console and the whole screen must come out the same.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "ra_board.h"
#include "radata/ra_files.h"
#include "run/run_state.h"
#include "scan/board_snapshot.h"
#include "scan/scan.h"
#include "scan_fixture.h"
#include "screen/status_display.h"

namespace {

using qb::BoardSnapshot;
using qb::IndexSnapshot;
using qb::RunState;
using qb::board::BoardSpec;
using qb::board::TempDir;
using qb::testing::InProcessRun;

// Takes the end by const reference and throws a copy, so an end kept in a snapshot can be passed
// straight in.
[[noreturn]] void Raise(const qb::RunEnd& end) {
  throw qb::RunEnd(end);
}

// Gives the comparable ids of one partner's index in index order. Entries marked kNoName are left
// out; repeated ids stay, so a name held twice by the partner is recorded twice.
std::vector<std::uint32_t> LoadTable(RunState& state, const BoardSnapshot& board, std::uint32_t area) {
  const IndexSnapshot& index = board.Index(area);
  // A partner that cannot be opened ends the run, whereas ModelScan reports its own unopened index
  // and goes on to the next area.
  if (!index.opened) {
    qb::ReportCannotOpen(state, qb::IndexFilePath(state, area));
    qb::EndRun(qb::EndKind::CannotOpen, qb::kCannotOpenStatus);
  }
  // The read's end comes before the close's, so it wins when both are set. Either is raised before
  // an entry is compared with this partner.
  if (index.read_end) Raise(*index.read_end);
  if (index.close_end) Raise(*index.close_end);
  std::vector<std::uint32_t> table;
  for (const qb::IndexEntry& entry : index.entries)
    if (entry.comparable != qb::kNoName) table.push_back(entry.comparable);
  return table;
}

void ModelScan(RunState& state, const BoardSnapshot& board, std::uint32_t area) {
  const IndexSnapshot& own = board.Index(area);
  if (!own.opened) {
    qb::ReportCannotOpen(state, qb::IndexFilePath(state, area));
    return;
  }
  const auto records = static_cast<std::uint32_t>(board.area_names.size());
  // A full run pairs an area with later ones, so no pair is met twice: of three areas, 1 meets 2
  // and 3, 2 meets 3, and 3 meets none. With SingleArea 2 the partners are 1 and 3.
  for (std::uint32_t partner = state.SingleArea != 0 ? 1 : area + 1; partner <= records; ++partner) {
    if (board.AreaName(partner).empty() || partner == state.SingleArea) continue;
    const std::vector<std::uint32_t> table = LoadTable(state, board, partner);
    for (const qb::IndexEntry& entry : own.entries) {
      const std::string name(board.names.Name(entry.name));
      qb::ShowCurrentFile(state, name);
      qb::ShowCheckingArea(state, board.AreaName(partner));
      // An entry without a comparable name matches nothing, but it has already been shown and
      // still gets its key poll.
      if (entry.comparable != qb::kNoName) {
        for (std::uint32_t comparable : table) {
          if (comparable != entry.comparable) continue;
          // Draws the count as it stands before this match is recorded; the order matters because
          // the screens are compared cell by cell.
          qb::ShowDupCount(state, state.DupCount);
          qb::RecordDuplicate(state, name, static_cast<std::uint16_t>(area), partner);
        }
      }
      qb::CheckAbortKey(state);
    }
    // Raised after the entries that were read have met the first partner, so a second is never
    // loaded. An area with no partner left does not raise it.
    if (own.read_end) Raise(*own.read_end);
  }
  // Reached after the first area whose index opened, even if it had no partner, so a damaged area
  // file ends a full run there and not after the last area.
  if (board.area_read_end) Raise(*board.area_read_end);
  if (board.area_close_end) Raise(*board.area_close_end);
  if (own.close_end) Raise(*own.close_end);
}

void ModelWalk(RunState& state, const BoardSnapshot& board) {
  const auto records = static_cast<std::uint32_t>(board.area_names.size());
  if (state.SingleArea != 0) {
    // A single area past the last record, such as 40 on a nine-area board, ends with the area
    // file's read failure if there was one, otherwise with single_area_end, which must then be
    // set.
    if (state.SingleArea > records)
      Raise(board.area_read_end ? *board.area_read_end : *board.single_area_end);
    if (!board.AreaName(state.SingleArea).empty()) {
      qb::ShowAreaLabel(state, state.SingleArea, board.AreaName(state.SingleArea));
      ModelScan(state, board, state.SingleArea);
    }
  } else {
    for (std::uint32_t area = 1; area <= records; ++area) {
      if (board.AreaName(area).empty()) continue;
      // The label is drawn before the index is looked at, so it appears even for an area that
      // cannot be opened.
      qb::ShowAreaLabel(state, area, board.AreaName(area));
      ModelScan(state, board, area);
    }
    // Still needed when no area has a name or no named area's index opened, since ModelScan then
    // never reaches its own check.
    if (board.area_read_end) Raise(*board.area_read_end);
  }
  if (board.area_close_end) Raise(*board.area_close_end);
}

// A file operation the walk makes that fails: the n-th of its kind.
struct Fault {
  qb::testing::FileCall call = qb::testing::FileCall::Open;
  int n = 0;  // 0: none
};

// Gives the end of the walked run.
qb::EndKind ExpectSameRun(const BoardSpec& spec, std::uint16_t single_area, bool ignore_extensions,
                          Fault fault = {}) {
  TempDir board_dir;
  qb::board::WriteBoard(spec, board_dir.Path());
  InProcessRun walked(board_dir.Path()), modelled(board_dir.Path());
  for (InProcessRun* run : {&walked, &modelled}) {
    run->state.SingleArea = single_area;
    run->state.IgnoreExtensions = ignore_extensions;
    qb::DrawStatusFrame(run->state);
  }
  // Each run has its own files object, so the same fault is set in both, as the first step inside
  // RunWalk.
  const auto arm = [&](InProcessRun& run) {
    if (fault.n != 0) run.files.FailNth(fault.call, fault.n, EIO);
  };
  const qb::RunEnd walked_end = walked.RunWalk([&](RunState& state) {
    arm(walked);
    qb::WalkAreas(state);
  });
  const qb::RunEnd modelled_end = modelled.RunWalk([&](RunState& state) {
    arm(modelled);
    // The board is loaded whole before the model walks it; failures met while loading wait in the
    // snapshot until the model raises them.
    ModelWalk(state, qb::LoadBoard(state));
  });

  EXPECT_EQ(walked_end.kind, modelled_end.kind);
  EXPECT_EQ(walked_end.status, modelled_end.status);
  EXPECT_EQ(walked_end.report, modelled_end.report);
  EXPECT_EQ(walked.state.List.Lines, modelled.state.List.Lines);
  EXPECT_EQ(walked.state.DupCount, modelled.state.DupCount);
  EXPECT_EQ(walked.recording->console_text, modelled.recording->console_text);
  // The first cell that differs, if any.
  for (int cell = 0; cell < qb::VirtualScreen::kRows * qb::VirtualScreen::kColumns; ++cell) {
    // Rows and columns count from 1: with 80 columns, cell 85 is row 2, column 6.
    const int row = 1 + cell / qb::VirtualScreen::kColumns, column = 1 + cell % qb::VirtualScreen::kColumns;
    if (walked.platform.Screen().At(row, column) == modelled.platform.Screen().At(row, column)) continue;
    ADD_FAILURE() << "the screens differ at row " << row << " column " << column;
    break;
  }
  return walked_end.kind;
}

BoardSpec Generated(std::uint64_t seed, std::size_t areas = 9, std::size_t names = 6) {
  return qb::board::GenerateBoard({.areas = areas, .names = names, .dupes = 0.4, .seed = seed});
}

TEST(ScanModel, GeneratedBoardsInEveryMode) {
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const BoardSpec spec = Generated(seed);
    ExpectSameRun(spec, 0, false);
    ExpectSameRun(spec, 0, true);
    // The single area stays within the nine generated: seed 8 gives area 9, seed 9 gives area 1.
    // Even seeds ignore extensions.
    ExpectSameRun(spec, static_cast<std::uint16_t>(1 + seed % 9), seed % 2 == 0);
  }
}

// Area names wider than the 50-column field run on into the rows below, over
// the duplicate count; whatever the walk leaves out must not change the screen.
TEST(ScanModel, WideAreaNamesAndEmptyAreas) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BoardSpec spec = Generated(seed, 10, 4);
    const std::size_t widths[] = {163, 51, 120, 10, 160, 70, 163, 50, 140, 30};
    for (std::size_t k = 0; k < spec.areas.size(); ++k) {
      // Areas generated without a name keep none, so the walk still has some to pass over.
      if (spec.areas[k].name.empty()) continue;
      // The seed shifts which area gets which width, and each area has its own letter, so
      // leftovers of one name show up against another.
      spec.areas[k].name = std::string(widths[(k + seed) % 10], static_cast<char>('a' + k));
    }
    spec.areas[seed % 10].files.clear();
    ExpectSameRun(spec, 0, false);
    ExpectSameRun(spec, 3, false);
  }
}

TEST(ScanModel, DamagedFilesEndTheRunAtTheSameMoment) {
  struct Damaged {
    const char* title;
    void (*damage)(BoardSpec&);
  };
  const Damaged cases[] = {
      {"FILES.RA partial", [](BoardSpec& s) { s.files_ra.extra = 20; }},
      {"first index missing", [](BoardSpec& s) { s.areas[0].index.missing = true; }},
      {"later index missing", [](BoardSpec& s) { s.areas[5].index.missing = true; }},
      {"first index partial", [](BoardSpec& s) { s.areas[0].index.extra = 7; }},
      {"later index partial", [](BoardSpec& s) { s.areas[4].index.cut = 3; }},
      {"two failures",
       [](BoardSpec& s) {
         s.areas[0].index.missing = true;
         s.areas[6].index.extra = 1;
         s.files_ra.extra = 1;
       }},
  };
  for (const Damaged& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.title) + ", seed " + std::to_string(seed));
      BoardSpec spec = Generated(seed);
      c.damage(spec);
      // Areas count from 1, so areas[5] is area 6: its missing index is a partner's when area 1 is
      // scanned alone, and the scanned area's own in the run for 6.
      ExpectSameRun(spec, 0, false);
      ExpectSameRun(spec, 1, false);
      ExpectSameRun(spec, 6, false);
      ExpectSameRun(spec, 40, false);
    }
  }
}

// Failed reads and closes (EIO) of FILES.RA and of the indexes, one at a time.
TEST(ScanModel, FailedReadsAndClosesEndTheRunAtTheSameMoment) {
  const BoardSpec spec = Generated(3, 6, 4);
  int failures = 0;
  for (qb::testing::FileCall call : {qb::testing::FileCall::Read, qb::testing::FileCall::Close}) {
    // An n beyond the calls a run makes fails nothing, yet both runs must still agree.
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE((call == qb::testing::FileCall::Read ? "read " : "close ") + std::to_string(n));
      for (std::uint16_t single_area : {0, 2})
        failures += ExpectSameRun(spec, single_area, false, {call, n}) == qb::EndKind::Failure;
    }
  }
  // The loops make 32 runs, so more than half must end in Failure.
  EXPECT_GT(failures, 16);  // most of the faults are met
}

}  // namespace
