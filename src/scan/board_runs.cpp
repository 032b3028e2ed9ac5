// FinishBoard: which areas hold each comparable name, as runs by ascending
// area, and which entries of each index can match at all.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/tasks.h"
#include "scan/board_snapshot.h"
#include "screen/signals.h"

namespace qb {

namespace {

// So many names at least make a part worth a thread of its own.
constexpr std::uint32_t kLeastNamesAPart = 4096;

// The comparable ids [first, first + count). A part is counted by one thread,
// which goes through every entry of the board and takes those of its names:
// the board's entries are read once a part, but a name's counts only ever by
// one thread.
struct RunPart {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  // By comparable id - first:
  std::vector<std::uint32_t> last_area;  // the last area met holding it
  std::vector<std::uint32_t> held;       // how many areas hold it; then the run being counted
  std::uint32_t runs = 0;                // the runs of its names
};

std::uint32_t RunsFor(std::uint32_t held) {
  return held >= 2 ? held + 1 : 0;
}

// Calls visit(area, comparable id - part.first) for each entry whose name's
// comparable id falls in `part`, by area and then position; false when it
// stopped at StopRequested().
template <typename Visit>
bool EachEntryOf(const BoardSnapshot& board, const RunPart& part, Visit visit) {
  for (std::uint32_t area = 1; area <= board.indexes.size(); ++area) {
    if (StopRequested()) return false;
    for (const std::uint32_t name : board.indexes[area - 1].names) {
      // kNoName, the empty name's, lies past every part.
      const std::uint32_t k = board.Comparable(name) - part.first;
      if (k < part.count) visit(area, k);
    }
  }
  return true;
}

void CountHolders(const BoardSnapshot& board, RunPart& part) {
  part.last_area.assign(part.count, 0);
  part.held.assign(part.count, 0);
  EachEntryOf(board, part, [&](std::uint32_t area, std::uint32_t k) {
    if (part.last_area[k] == area) return;
    part.last_area[k] = area;
    ++part.held[k];
  });
  part.runs = 0;
  for (const std::uint32_t held : part.held) part.runs += RunsFor(held);
}

// The part's run_starts, its runs beginning at `first_run`; `held` becomes
// each name's first run.
void NumberRuns(BoardSnapshot& board, RunPart& part, std::uint32_t first_run) {
  std::uint32_t run = first_run;
  for (std::uint32_t k = 0; k < part.count; ++k) {
    board.run_starts[part.first + k] = run;
    run += RunsFor(std::exchange(part.held[k], run));
  }
}

// Each run's count first, in `before`, which then becomes the occurrences in
// the runs before it.
void FillRuns(BoardSnapshot& board, RunPart& part) {
  const UnwrittenVector<std::uint32_t>& starts = board.run_starts;
  std::fill(part.last_area.begin(), part.last_area.end(), 0);
  const bool whole = EachEntryOf(board, part, [&](std::uint32_t area, std::uint32_t k) {
    const std::uint32_t id = part.first + k;
    if (starts[id] == starts[id + 1]) return;
    if (part.last_area[k] != area) {
      part.last_area[k] = area;
      board.runs[part.held[k]++].area = area;
    }
    ++board.runs[part.held[k] - 1].before;
  });
  if (!whole) return;
  for (std::uint32_t id = part.first; id < part.first + part.count; ++id) {
    std::uint32_t before = 0;
    for (std::uint32_t r = starts[id]; r < starts[id + 1]; ++r)
      before += std::exchange(board.runs[r].before, before);
  }
}

void FindShared(const BoardSnapshot& board, IndexSnapshot& index) {
  const UnwrittenVector<std::uint32_t>& starts = board.run_starts;
  index.shared.clear();
  for (std::uint32_t position = 0; position < index.names.size(); ++position) {
    const std::uint32_t comparable = board.Comparable(index.names[position]);
    if (comparable != kNoName && starts[comparable] != starts[comparable + 1])
      index.shared.push_back(position);
  }
}

}  // namespace

void FinishBoard(BoardSnapshot& board, TaskTeam& team) {
  board.table_ends.clear();
  for (const IndexSnapshot& index : board.indexes) board.table_ends.push_back(index.FailsAsTable() ? 1 : 0);
  if (!board.comparable_of.empty()) board.comparable_of.resize(board.names.Size(), kNoName);

  const std::uint32_t ids = board.names.Size();
  const std::uint32_t parts = std::clamp(ids / kLeastNamesAPart, 1u, team.Threads());
  std::vector<RunPart> counted(parts);
  for (std::uint32_t p = 0; p < parts; ++p) {
    RunPart& part = counted[p];
    part.first = static_cast<std::uint32_t>(std::uint64_t{ids} * p / parts);
    part.count = static_cast<std::uint32_t>(std::uint64_t{ids} * (p + 1) / parts) - part.first;
    // Taken here, filled by the part's thread: the memory then comes from this
    // thread's heap, where the walk finds it again once it is freed.
    part.last_area.reserve(part.count);
    part.held.reserve(part.count);
  }
  team.Run(parts, [&](std::size_t p, unsigned) { CountHolders(board, counted[p]); });
  if (StopRequested()) return;

  // A name held by two areas or more gets a run each and the closing one.
  std::vector<std::uint32_t> first_runs(parts);
  std::uint64_t runs = 0;
  for (std::uint32_t p = 0; p < parts; ++p) {
    first_runs[p] = static_cast<std::uint32_t>(runs);
    runs += counted[p].runs;
  }
  if (runs > UINT32_MAX) throw std::length_error("more runs than their numbers hold");
  // Filled by the parts, each its own.
  board.run_starts.resize(std::size_t{ids} + 1);
  board.run_starts[ids] = static_cast<std::uint32_t>(runs);
  board.runs.assign(runs, {kNoArea, 0});
  // Every part's starts before any part's runs: a part's last name ends where
  // the next part begins.
  team.Run(parts, [&](std::size_t p, unsigned) { NumberRuns(board, counted[p], first_runs[p]); });
  team.Run(parts, [&](std::size_t p, unsigned) { FillRuns(board, counted[p]); });
  if (StopRequested()) return;

  team.Run(board.indexes.size(), [&](std::size_t k, unsigned) { FindShared(board, board.indexes[k]); });
}

void FinishBoard(BoardSnapshot& board) {
  TaskTeam alone(1);
  FinishBoard(board, alone);
}

}  // namespace qb
