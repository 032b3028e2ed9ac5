#include "walk/area_scan.h"

#include <algorithm>
#include <cassert>

#include "dupelist/dupe_list.h"
#include "radata/ra_files.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"
#include "walk/scan_polls.h"

namespace qb {

namespace {

// Brings the screen, and the list's tally with it, to the loop's state at `point`.
void ShowLoopState(WalkContext& context, LoopPoint point) {
  context.state.List.DupCount = context.replay.ShowLoopState(context.scan.count->entries, point);
}

// The loop's state at the end of the scan's pairings (as far as they went),
// where a failure met after them shows it. A scan that goes through shows
// the same point at its end, its progress counted ahead (ScanArea).
void ShowScanSoFar(WalkContext& context) {
  const IndexSnapshot& own = context.board.Index(context.scan.area);
  if (own.names.empty()) return;
  ShowLoopState(context, EndOfPairings(context.scan.partners, own.Records()));
}

[[noreturn]] void RaiseRecorded(WalkContext& context, const RunEnd& end) {
  ShowScanSoFar(context);
  context.replay.Flush();
  throw RunEnd(end);
}

void RaiseIfRecorded(WalkContext& context, const std::optional<RunEnd>& end) {
  if (end) RaiseRecorded(context, *end);
}

[[noreturn]] void RaiseTableEnd(WalkContext& context, AreaNumber area) {
  const IndexSnapshot& index = context.board.Index(area);
  if (!index.opened) {
    ShowScanSoFar(context);
    context.replay.Flush();
    ReportCannotOpen(context.state.BoardFiles, IndexFilePath(context.state.BoardFiles, area.value));
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  RaiseRecorded(context, index.read_end ? *index.read_end : *index.close_end);
}

// Ends the run with the failure that stops the scan after its pairings
// (`stop`, which is not Failure::None).
[[noreturn]] void RaiseStopFailure(WalkContext& context, const ScanStop& stop) {
  if (stop.failure == ScanStop::Failure::PartnerTable)
    RaiseTableEnd(context, context.board.areas_in_use[stop.end]);
  RaiseRecorded(context, *context.board.Index(context.scan.area).read_end);
}

// A failed write-out of the list, met while `step` is entered, ends the run
// with the screen as the loop had it at that step.
void ShowFailedStep(WalkContext& context, const CountedStep& step) {
  ShowLoopState(context, {step.partner, step.position});
  context.replay.Flush();
}

// All the steps of a scan at once, as the lines the counting made; the list
// writes out, if at all, once they are in, so a failure is met at the last.
void EnterAllSteps(WalkContext& context) {
  AreaCount& count = *context.scan.count;
  try {
    AppendLines(context.state.List, count.lines, count.matches, count.by_line);
  } catch (RunEnd&) {
    ShowFailedStep(context, count.steps.back());
    throw;
  }
}

// One step's matches: an entry's first step finds or makes its line
// (RecordMatches), its later ones add to that line. The line is always this
// area's, never kNotCounted: CountArea makes steps only for entries that are
// not listed elsewhere, whose stored name no earlier area's scan has put on a
// line, and with /S there is no earlier scan.
void EnterStep(WalkContext& context, const CountedStep& step) {
  DupeList& list = context.state.List;
  ListLineIndex& line = context.scan.lines[step.entry.value];
  if (!line.IsNone()) {
    RecordMatchesOnLine(list, line.value, step.partner.value, step.matches);
    return;
  }
  const std::string_view name = context.board.names.Name(context.scan.count->entries[step.entry.value].name);
  const std::uint32_t made =
      RecordMatches(list, name, context.scan.area.value, step.partner.value, step.matches);
  assert(made != kNotCounted);
  line = {made};
}

// The matches of steps [from, to) entered in the list: all of a scan's at
// once, else one step after another.
void EnterSteps(WalkContext& context, std::size_t from, std::size_t to) {
  const std::vector<CountedStep>& steps = context.scan.count->steps;
  if (from == to) return;
  if (from == 0 && to == steps.size()) {
    EnterAllSteps(context);
    return;
  }
  for (std::size_t k = from; k < to; ++k) {
    try {
      EnterStep(context, steps[k]);
    } catch (RunEnd&) {
      ShowFailedStep(context, steps[k]);
      throw;
    }
  }
}

// The steps of the pairings with the partners before areas_in_use[to]: all
// of the scan's when `to` is the end, else those before the first step with
// areas_in_use[to] or a later partner (the steps come by partner).
std::span<const CountedStep> StepsBefore(const WalkContext& context, std::size_t to) {
  const std::span<const AreaNumber> in_use = context.board.areas_in_use;
  const std::vector<CountedStep>& steps = context.scan.count->steps;
  if (to == in_use.size()) return steps;
  const auto end = std::partition_point(steps.begin(), steps.end(),
                                        [&](const CountedStep& step) { return step.partner < in_use[to]; });
  return {steps.data(), static_cast<std::size_t>(end - steps.begin())};
}

// PollsBeyondOneAPairing(steps). CountArea counts it for all the scan's steps
// on the team's threads, so a scan that takes them all (one that goes
// through) finds it counted; one that a failure cuts short counts it here,
// for the steps before the failure.
std::uint64_t ExtraPollsOf(const AreaCount& count, std::span<const CountedStep> steps) {
  return steps.size() == count.steps.size() ? count.extra_polls : PollsBeyondOneAPairing(steps);
}

// A key poll that shows: the screen is brought up to date, a list due to be
// written out is, and a waiting key is read.
void PollThatShows(WalkContext& context, LoopPoint point) {
  ShowLoopState(context, point);
  context.replay.Flush();
  WriteListOutWhenDue(context.state.List);
  CheckAbortKey(context.state.Platform, context.state.List.DupCount);
}

// The scan's pairings, with context.scan.partners, and their key polls
// (scan_polls.h), in the loop's order. Of the polls only those that show (a
// frame, a key, a signal) can be told apart, so all of them are counted at
// once and the steps are entered just before a poll that shows, or at the
// end.
void MakePairings(WalkContext& context) {
  const ScanPartners& partners = context.scan.partners;
  const std::span<const CountedStep> steps = StepsBefore(context, partners.end);
  ScanPolls polls(partners, context.board.Index(context.scan.area).Records(), steps,
                  ExtraPollsOf(*context.scan.count, steps));
  const std::uint64_t poll_count = polls.Count();

  ScreenPlatform& platform = context.state.Platform;
  std::uint64_t polled = 0;
  std::size_t entered = 0;
  while (polled < poll_count) {
    polled += platform.PollQuietly(poll_count - polled);
    if (polled == poll_count) break;
    // Poll `polled` shows: the list as the loop has it by then, then the poll.
    const ScanPoll& poll = polls.At(polled);
    EnterSteps(context, entered, poll.steps_before);
    entered = poll.steps_before;
    PollThatShows(context, poll.point);
    ++polled;
  }
  EnterSteps(context, entered, steps.size());
}

}  // namespace

WalkContext::WalkContext(ScanRun& run_state, const BoardSnapshot& snapshot)
    : state(run_state), board(snapshot), replay(snapshot, run_state.Platform) {
  const std::vector<AreaNumber>& in_use = board.areas_in_use;
  for (std::size_t k = 0; k < in_use.size(); ++k)
    if (board.table_ends[in_use[k].value - 1]) failing_tables.push_back(k);
}

ScanStop WhereScanStops(const BoardSnapshot& board, std::span<const std::size_t> failing_tables,
                        AreaNumber area, const ScanPartners& partners) {
  ScanStop stop{partners.end, ScanStop::Failure::None};
  // The own index is first read to its end in the first pairing.
  const std::size_t first_partner = partners.PartnerFrom(partners.first);
  if (board.Index(area).read_end && first_partner < partners.end)
    stop = {first_partner + 1, ScanStop::Failure::OwnIndexRead};
  // A partner's table is loaded before its pairing's comparisons.
  if (const std::size_t failing = partners.FirstOf(failing_tables); failing < stop.end)
    stop = {failing, ScanStop::Failure::PartnerTable};
  return stop;
}

void ScanArea(WalkContext& context, AreaNumber area, AreaCount& count) {
  ScanRun& state = context.state;
  const BoardSnapshot& board = context.board;
  const IndexSnapshot& own = board.Index(area);
  if (!own.opened) {
    context.replay.Flush();
    ReportCannotOpen(state.BoardFiles, IndexFilePath(state.BoardFiles, area.value));
    NoteSkippedArea(state.List.Machine, area.value, IndexFilePath(state.BoardFiles, area.value));
    return;
  }

  ScanUnderWay& scan = context.scan;
  const ScanStop stop = WhereScanStops(board, context.failing_tables, area, count.partners);
  scan.area = area;
  scan.count = &count;
  scan.partners = count.partners.Before(stop.end);
  scan.lines.assign(count.entries.size(), ListLineIndex::None());
  context.replay.BeginScan(area, scan.partners, state.List.DupCount);

  if (scan.partners.first < stop.end) MakePairings(context);
  if (stop.failure != ScanStop::Failure::None) RaiseStopFailure(context, stop);
  // The scan went through: the loop's state at its end, as CountArea counted
  // it beforehand (the point ShowScanSoFar shows after a failure).
  if (!own.names.empty())
    state.List.DupCount =
        context.replay.ShowProgress(count.at_end, EndOfPairings(scan.partners, own.Records()));

  // The scan's reader of FILES.RA reads on to its end and is closed, then the
  // own index is closed.
  RaiseIfRecorded(context, board.area_read_end);
  RaiseIfRecorded(context, board.area_close_end);
  RaiseIfRecorded(context, own.close_end);
}

}  // namespace qb
