#include "scan/area_scan.h"

#include <algorithm>

#include "dupelist/dupe_list.h"
#include "radata/ra_files.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"

namespace qb {

namespace {

std::size_t PositionInUse(const BoardSnapshot& board, std::uint32_t area) {
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  return static_cast<std::size_t>(std::lower_bound(in_use.begin(), in_use.end(), area) - in_use.begin());
}

// Brings the screen, and the list's tally with it, to the loop's state at `point`.
void ShowLoopState(ScanContext& context, LoopPoint point) {
  context.state.List.DupCount = context.replay.ShowLoopState(context.count->entries, point);
}

// The loop's state at the end of the last pairing begun.
void ShowScanSoFar(ScanContext& context) {
  const IndexSnapshot& own = context.board.Index(context.area);
  if (own.names.empty()) return;
  ShowLoopState(context, {context.last_partner, own.Records() - 1});
}

[[noreturn]] void RaiseRecorded(ScanContext& context, const RunEnd& end) {
  ShowScanSoFar(context);
  context.replay.Flush();
  throw RunEnd(end);
}

void RaiseIfRecorded(ScanContext& context, const std::optional<RunEnd>& end) {
  if (end) RaiseRecorded(context, *end);
}

// Kept out of line so that the check in RaiseIfTableFailed, made for every
// pairing, stays small.
[[noreturn]] [[gnu::noinline]] void RaiseTableEnd(ScanContext& context, std::uint32_t area) {
  const IndexSnapshot& index = context.board.Index(area);
  if (!index.opened) {
    ShowScanSoFar(context);
    context.replay.Flush();
    ReportCannotOpen(context.state.BoardFiles, IndexFilePath(context.state.BoardFiles, area));
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  RaiseRecorded(context, index.read_end ? *index.read_end : *index.close_end);
}

// A key poll that observes: the screen is brought up to date, a list due to
// be written out is, and a waiting key is read.
void ObservedPoll(ScanContext& context, LoopPoint point) {
  ShowLoopState(context, point);
  context.replay.Flush();
  WriteListOutWhenDue(context.state.List);
  CheckAbortKey(context.state.Platform, context.state.List.DupCount);
}

// The key polls after entries [from, to) of the pairing with `partner`. They
// come at no fixed time, so a stretch of entries without a match is polled
// once, after its last entry, which costs the same for a stretch of any
// length.
void PollEntries(ScanContext& context, std::uint32_t partner, std::uint32_t from, std::uint32_t to) {
  if (from == to || context.state.Platform.PollQuietly(1) == 1) return;
  ObservedPoll(context, {partner, to - 1});
}

// The key polls of the pairings with the partners at areas_in_use[from, to),
// none of which has an entry queued: one after the own index's last entry
// each, all counted at once until one observes.
void PollEmptyPairings(ScanContext& context, std::size_t from, std::size_t to) {
  const std::vector<std::uint32_t>& in_use = context.board.areas_in_use;
  const std::uint32_t records = context.board.Index(context.area).Records();
  if (from == to) return;
  while (records != 0 && from < to) {
    const std::size_t observed = from + context.state.Platform.PollQuietly(to - from);
    if (observed == to) break;
    context.last_partner = in_use[observed];
    ObservedPoll(context, {in_use[observed], records - 1});
    from = observed + 1;
  }
  context.last_partner = in_use[to - 1];
}

// The pairings with the partners at areas_in_use[from, to), none of which has
// an entry queued: each loads its partner's table, which may end the run,
// and makes its key poll. With /S the single area is no partner.
void PassEmptyPairings(ScanContext& context, std::size_t from, std::size_t to) {
  const std::uint16_t single = context.state.Settings.SingleArea;
  const std::size_t single_at = single != 0 ? PositionInUse(context.board, single) : to;
  const auto failing = std::lower_bound(context.failing_tables.begin(), context.failing_tables.end(), from);
  const std::size_t fails_at = failing == context.failing_tables.end() ? to : std::min(*failing, to);
  if (single_at >= from && single_at < fails_at) {
    PollEmptyPairings(context, from, single_at);
    PollEmptyPairings(context, single_at + 1, fails_at);
  } else {
    PollEmptyPairings(context, from, fails_at);
  }
  if (fails_at < to) RaiseTableEnd(context, context.board.areas_in_use[fails_at]);
}

// The matches of step `step` entered in the list.
void EnterStep(ScanContext& context, const CountedStep& step) {
  const ScanEntry& entry = context.count->entries[step.entry];
  std::uint32_t& line = context.lines[step.entry];
  DupeList& list = context.state.List;
  try {
    if (line == kNotCounted)
      line =
          RecordMatches(list, context.board.names.Name(entry.name), context.area, step.partner, step.matches);
    else
      RecordMatchesOnLine(list, line, step.partner, step.matches);
  } catch (RunEnd&) {
    // A failed write-out of the list ends the run with the screen as shown so far.
    ShowLoopState(context, {step.partner, step.position});
    context.replay.Flush();
    throw;
  }
}

// One pairing with steps, from steps[first] on: their matches in entry order,
// with the key polls of the entries before and between them. Gives the step
// after the pairing's last.
std::size_t ScanPairing(ScanContext& context, std::size_t first) {
  const std::vector<CountedStep>& steps = context.count->steps;
  const std::uint32_t partner = steps[first].partner;
  context.last_partner = partner;
  std::uint32_t polled = 0;
  std::size_t k = first;
  for (; k < steps.size() && steps[k].partner == partner; ++k) {
    const std::uint32_t position = steps[k].position;
    PollEntries(context, partner, polled, position);
    polled = position;
    EnterStep(context, steps[k]);
  }
  PollEntries(context, partner, polled, context.board.Index(context.area).Records());
  return k;
}

}  // namespace

ScanContext::ScanContext(ScanRun& run_state, const BoardSnapshot& snapshot)
    : state(run_state), board(snapshot), replay(snapshot, run_state.Platform) {
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  for (std::size_t k = 0; k < in_use.size(); ++k)
    if (board.table_ends[in_use[k] - 1] && in_use[k] != state.Settings.SingleArea)
      failing_tables.push_back(k);
}

void RaiseIfTableFailed(ScanContext& context, std::uint32_t area) {
  if (context.board.table_ends[area - 1]) [[unlikely]]
    RaiseTableEnd(context, area);
}

void ScanArea(ScanContext& context, std::uint32_t area, const AreaCount& count) {
  ScanRun& state = context.state;
  const BoardSnapshot& board = context.board;
  const IndexSnapshot& own = board.Index(area);
  if (!own.opened) {
    context.replay.Flush();
    ReportCannotOpen(state.BoardFiles, IndexFilePath(state.BoardFiles, area));
    NoteSkippedArea(state.List.Machine, area, IndexFilePath(state.BoardFiles, area));
    return;
  }

  const bool single_area = state.Settings.SingleArea != 0;
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  // The partners: with /S every area in use (the scanned one passed over), else those after it.
  std::size_t next = single_area ? 0 : PositionInUse(board, area) + 1;
  context.area = area;
  context.last_partner = 0;
  context.replay.BeginScan(area, next, state.List.DupCount);
  context.count = &count;
  context.lines.assign(count.entries.size(), kNotCounted);

  // The own index is first read to its end in the first pairing: a failed
  // read ends the scan after that one.
  std::size_t end = in_use.size();
  if (own.read_end) {
    const std::size_t first = next < end && in_use[next] == state.Settings.SingleArea ? next + 1 : next;
    end = std::min(end, first + 1);
  }
  std::size_t step = 0;
  while (next < end) {
    const std::uint32_t partner = step < count.steps.size() ? count.steps[step].partner : kNoArea;
    const std::size_t at = partner == kNoArea ? end : std::min(end, PositionInUse(board, partner));
    PassEmptyPairings(context, next, at);
    if (at == end) break;
    RaiseIfTableFailed(context, partner);
    step = ScanPairing(context, step);
    next = at + 1;
  }
  if (context.last_partner != 0) RaiseIfRecorded(context, own.read_end);
  ShowScanSoFar(context);

  // The scan's reader of FILES.RA reads on to its end and is closed, then the
  // own index is closed.
  RaiseIfRecorded(context, board.area_read_end);
  RaiseIfRecorded(context, board.area_close_end);
  RaiseIfRecorded(context, own.close_end);
}

}  // namespace qb
