#include "walk/area_scan.h"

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

[[noreturn]] void RaiseTableEnd(ScanContext& context, std::uint32_t area) {
  const IndexSnapshot& index = context.board.Index(area);
  if (!index.opened) {
    ShowScanSoFar(context);
    context.replay.Flush();
    ReportCannotOpen(context.state.BoardFiles, IndexFilePath(context.state.BoardFiles, area));
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  RaiseRecorded(context, index.read_end ? *index.read_end : *index.close_end);
}

// The matches of steps [from, to) entered in the list: all of an area's at
// once with the lines the counting made, else one step after another.
void EnterSteps(ScanContext& context, std::size_t from, std::size_t to) {
  DupeList& list = context.state.List;
  AreaCount& count = *context.count;
  if (from == to) return;
  const bool whole = from == 0 && to == count.steps.size();
  std::size_t k = whole ? to - 1 : from;
  try {
    if (whole) AppendLines(list, count.lines, count.matches, count.by_line);
    for (; !whole && k < to; ++k) {
      const CountedStep& step = count.steps[k];
      std::uint32_t& line = context.lines[step.entry];
      if (line == kNotCounted)
        line = RecordMatches(list, context.board.names.Name(count.entries[step.entry].name), context.area,
                             step.partner, step.matches);
      else
        RecordMatchesOnLine(list, line, step.partner, step.matches);
    }
  } catch (RunEnd&) {
    // A failed write-out of the list ends the run with the screen as shown so far.
    ShowLoopState(context, {count.steps[k].partner, count.steps[k].position});
    context.replay.Flush();
    throw;
  }
}

// The pairings with the partners at areas_in_use[from, to) and their key
// polls, in the loop's order: a pairing without steps polls once, after the
// own index's last entry; one with steps polls after each stretch of entries
// up to a step and after its last entry. Of the polls only those that show
// (a frame, a key, a signal) can be told apart, so all of them are counted at
// once and the steps are entered just before a poll that shows, or at the
// end.
class Pairings {
 public:
  Pairings(ScanContext& context, std::size_t from, std::size_t to)
      : context_(context),
        in_use_(context.board.areas_in_use),
        from_(from),
        to_(to),
        single_(context.state.Settings.SingleArea),
        records_(context.board.Index(context.area).Records()) {
    const std::vector<CountedStep>& steps = context.count->steps;
    const bool whole = to == in_use_.size();
    // The steps of these partners (they come by partner), and their pairings'
    // polls beyond one each.
    steps_ = whole ? steps.size()
                   : static_cast<std::size_t>(std::partition_point(steps.begin(), steps.end(),
                                                                   [&](const CountedStep& step) {
                                                                     return step.partner < in_use_[to];
                                                                   }) -
                                              steps.begin());
    const std::uint64_t extra =
        whole ? context.count->extra_polls : PollsBeyondOneAPairing(std::span(steps.data(), steps_));
    std::uint64_t pairings = to - from;
    const std::size_t single_at = single_ != 0 ? PositionInUse(context.board, single_) : to;
    if (single_at >= from && single_at < to) --pairings;
    polls_ = records_ == 0 ? 0 : pairings + extra;
  }

  void Make() {
    ScreenPlatform& platform = context_.state.Platform;
    std::uint64_t polled = 0;
    std::size_t entered = 0;
    while (polled < polls_) {
      polled += platform.PollQuietly(polls_ - polled);
      if (polled == polls_) break;
      // Poll `polled` shows: the list as the loop has it by then, then the poll.
      const Poll poll = PollAt(polled);
      context_.last_partner = poll.point.partner;
      EnterSteps(context_, entered, poll.steps_before);
      entered = poll.steps_before;
      PollThatShows(poll.point);
      ++polled;
    }
    EnterSteps(context_, entered, steps_);
    for (std::size_t k = to_; k > from_; --k)
      if (in_use_[k - 1] != single_) {
        context_.last_partner = in_use_[k - 1];
        break;
      }
  }

 private:
  struct Poll {
    LoopPoint point;
    std::size_t steps_before;
  };

  // A key poll that shows: the screen is brought up to date, a list due
  // to be written out is, and a waiting key is read.
  void PollThatShows(LoopPoint point) {
    ShowLoopState(context_, point);
    context_.replay.Flush();
    WriteListOutWhenDue(context_.state.List);
    CheckAbortKey(context_.state.Platform, context_.state.List.DupCount);
  }

  // Where poll `n` (from 0) of these pairings comes.
  Poll PollAt(std::uint64_t n) const {
    const std::vector<CountedStep>& steps = context_.count->steps;
    std::size_t step = 0;
    for (std::size_t at = from_; at < to_; ++at) {
      const std::uint32_t partner = in_use_[at];
      if (partner == single_) continue;
      if (step == steps_ || steps[step].partner != partner) {
        // A pairing without steps.
        if (n == 0) return {{partner, records_ - 1}, step};
        --n;
        continue;
      }
      if (steps[step].position > 0) {
        if (n == 0) return {{partner, steps[step].position - 1}, step};
        --n;
      }
      for (; step < steps_ && steps[step].partner == partner; ++step) {
        const bool last = step + 1 == steps_ || steps[step + 1].partner != partner;
        if (n == 0) return {{partner, last ? records_ - 1 : steps[step + 1].position - 1}, step + 1};
        --n;
      }
    }
    return {{in_use_[to_ - 1], records_ - 1}, steps_};
  }

  ScanContext& context_;
  const std::vector<std::uint32_t>& in_use_;
  std::size_t from_;
  std::size_t to_;
  std::uint32_t single_;
  std::uint32_t records_;
  std::size_t steps_ = 0;    // the steps of these pairings: steps[0, steps_)
  std::uint64_t polls_ = 0;  // their key polls
};

}  // namespace

ScanContext::ScanContext(ScanRun& run_state, const BoardSnapshot& snapshot)
    : state(run_state), board(snapshot), replay(snapshot, run_state.Platform) {
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  for (std::size_t k = 0; k < in_use.size(); ++k)
    if (board.table_ends[in_use[k] - 1] && in_use[k] != state.Settings.SingleArea)
      failing_tables.push_back(k);
}

void ScanArea(ScanContext& context, std::uint32_t area, AreaCount& count) {
  ScanRun& state = context.state;
  const BoardSnapshot& board = context.board;
  const IndexSnapshot& own = board.Index(area);
  if (!own.opened) {
    context.replay.Flush();
    ReportCannotOpen(state.BoardFiles, IndexFilePath(state.BoardFiles, area));
    NoteSkippedArea(state.List.Machine, area, IndexFilePath(state.BoardFiles, area));
    return;
  }

  const std::uint32_t single = state.Settings.SingleArea;
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  // The partners: with /S every area in use (the scanned one passed over), else those after it.
  const std::size_t first = single != 0 ? 0 : PositionInUse(board, area) + 1;
  context.area = area;
  context.last_partner = 0;
  context.replay.BeginScan(area, first, state.List.DupCount);
  context.count = &count;
  context.lines.assign(count.entries.size(), kNotCounted);

  // The pairings up to the first whose table ends the run; the own index is
  // first read to its end in the first pairing, so a failed read of it ends
  // the scan after that one.
  std::size_t end = in_use.size();
  if (own.read_end) {
    const std::size_t first_partner = first < end && in_use[first] == single ? first + 1 : first;
    end = std::min(end, first_partner + 1);
  }
  const auto failing = std::lower_bound(context.failing_tables.begin(), context.failing_tables.end(), first);
  const bool table_fails = failing != context.failing_tables.end() && *failing < end;
  if (table_fails) end = *failing;
  if (first < end) Pairings(context, first, end).Make();
  if (table_fails) RaiseTableEnd(context, in_use[end]);
  if (context.last_partner != 0) RaiseIfRecorded(context, own.read_end);
  // The loop's state at the end, as counted beforehand when the scan went through.
  if (end == in_use.size() && !own.names.empty())
    state.List.DupCount =
        context.replay.ShowProgress(count.at_end, {context.last_partner, own.Records() - 1});

  // The scan's reader of FILES.RA reads on to its end and is closed, then the
  // own index is closed.
  RaiseIfRecorded(context, board.area_read_end);
  RaiseIfRecorded(context, board.area_close_end);
  RaiseIfRecorded(context, own.close_end);
}

}  // namespace qb
