#include "scan/area_scan.h"

#include <algorithm>
#include <utility>

#include "dupelist/dupe_list.h"
#include "radata/ra_files.h"
#include "scan/scan_run.h"
#include "screen/screen_platform.h"
#include "screen/status_display.h"

namespace qb {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

bool SingleArea(const ScanContext& context) {
  return context.state.Settings.SingleArea != 0;
}

const IndexSnapshot& OwnIndex(const ScanContext& context) {
  return context.board.Index(context.area);
}

std::uint32_t RunCount(const BoardSnapshot& board, std::uint32_t run) {
  return board.holdings[run + 1].before - board.holdings[run].before;
}

// The first of the runs [begin, end) whose area is `area` or later.
std::uint32_t FirstRunFrom(const BoardSnapshot& board, std::uint32_t begin, std::uint32_t end,
                           std::uint32_t area) {
  const auto below_area = [](const Holding& run, std::uint32_t a) { return run.area < a; };
  return static_cast<std::uint32_t>(
      std::lower_bound(board.holdings.begin() + begin, board.holdings.begin() + end, area, below_area) -
      board.holdings.begin());
}

// The first run at or after `run` that is a partner's, or kNone.
std::uint32_t PartnerRunFrom(const ScanEntry& entry, std::uint32_t run) {
  if (run == entry.own) ++run;
  return run < entry.closing ? run : kNone;
}

// Whether `name` stands on a line of another first area than the scan's.
bool ListedElsewhere(ScanContext& context, std::uint32_t name) {
  std::uint32_t& known = context.first_areas[name];
  if (known == 0) {
    if (const std::optional<std::uint32_t> listed =
            ListedFirstArea(context.state.List, context.board.names.Name(name)))
      known = *listed;
  }
  return known != 0 && known != context.area;
}

// Queues entry `index` for the partner of run `run`, if any.
void Queue(ScanContext& context, std::uint32_t index, std::uint32_t run) {
  if (run == kNone) return;
  ScanEntry& entry = context.entries[index];
  const std::uint32_t partner = context.board.holdings[run].area;
  entry.next_run = run;
  entry.next_queued = context.queue_heads[partner];
  context.queue_heads[partner] = index;
}

// The entries queued for `partner`, in index order.
const std::vector<std::uint32_t>& TakeQueued(ScanContext& context, std::uint32_t partner) {
  std::vector<std::uint32_t>& due = context.due;
  due.clear();
  for (std::uint32_t index = std::exchange(context.queue_heads[partner], kNone); index != kNone;
       index = context.entries[index].next_queued)
    due.push_back(index);
  std::sort(due.begin(), due.end());
  return due;
}

// The entries of the scanned area that can match, each quiet or queued for its
// first partner.
void SortOutEntries(ScanContext& context) {
  const BoardSnapshot& board = context.board;
  const IndexSnapshot& own = OwnIndex(context);
  context.entries.clear();
  for (const std::uint32_t position : own.shared) {
    const std::uint32_t name = own.names[position];
    const std::uint32_t comparable = board.Comparable(name);
    const std::uint32_t first = board.holding_starts[comparable];
    const std::uint32_t closing = board.holding_starts[comparable + 1] - 1;
    const std::uint32_t own_run = FirstRunFrom(board, first, closing, context.area);
    ScanEntry entry{position, name, first, own_run, closing, kNone, false, kNotCounted, kNone, kNone};
    entry.first_partner = PartnerRunFrom(entry, SingleArea(context) ? first : own_run + 1);
    // Held by earlier areas only: no partner holds it.
    if (entry.first_partner == kNone) continue;
    entry.quiet = ListedElsewhere(context, name);
    context.entries.push_back(entry);
    if (!entry.quiet)
      Queue(context, static_cast<std::uint32_t>(context.entries.size() - 1), entry.first_partner);
  }
}

// What the step-by-step loop has shown and counted by `point`, for one entry:
// its last match by then (or a point before the pairing when none), and how
// many matches it has had.
struct EntryProgress {
  LoopPoint last_match;
  std::uint64_t matches = 0;
};

EntryProgress ProgressOf(const ScanContext& context, const ScanEntry& entry, LoopPoint point) {
  const auto& runs = context.board.holdings;
  // The first run of a partner at or after point.partner.
  std::uint32_t at = FirstRunFrom(context.board, entry.runs, entry.closing, point.partner);
  const std::uint32_t first_partner = entry.first_partner;
  const bool matched_now = runs[at].area == point.partner && entry.position <= point.entry;
  if (matched_now) ++at;
  // The partners' runs before `at`.
  EntryProgress progress;
  if (at <= first_partner) return progress;
  progress.matches = runs[at].before - runs[first_partner].before;
  if (entry.own > first_partner && entry.own < at) progress.matches -= RunCount(context.board, entry.own);
  std::uint32_t last = at - 1;
  if (last == entry.own) --last;
  progress.last_match = {runs[last].area, entry.position};
  return progress;
}

// Gives the display the checking-area writes of the partners up to `up_to`
// that it has not been given yet. A later write covers an earlier one unless
// the earlier name is wider, so of those only the names wider than the field
// and the last one can still show.
void FeedCheckingAreas(ScanContext& context, std::uint32_t up_to) {
  const BoardSnapshot& board = context.board;
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  const auto end = static_cast<std::size_t>(
      std::upper_bound(in_use.begin() + static_cast<std::ptrdiff_t>(context.fed_index), in_use.end(), up_to) -
      in_use.begin());
  std::size_t last = end;
  for (std::size_t k = end; k > context.fed_index; --k) {
    if (in_use[k - 1] == context.area) continue;
    last = k - 1;
    break;
  }
  if (last != end) {
    const std::vector<std::size_t>& wide = context.wide_partners;
    for (auto it = std::lower_bound(wide.begin(), wide.end(), context.fed_index);
         it != wide.end() && *it < last; ++it)
      if (in_use[*it] != context.area) context.display.SetCheckingArea(board.AreaName(in_use[*it]));
    context.display.SetCheckingArea(board.AreaName(in_use[last]));
  }
  context.fed_index = std::max(context.fed_index, end);
}

// Gives the display the writes the step-by-step loop has made by `point` since
// it was last brought up to date, as far as they still show, and sets the
// tally to the loop's.
void ShowLoopState(ScanContext& context, LoopPoint point) {
  ScanRun& state = context.state;
  const BoardSnapshot& board = context.board;
  const IndexSnapshot& own = OwnIndex(context);
  if (point.partner == 0 || own.names.empty()) return;

  std::int64_t tally = context.tally_at_start;
  LoopPoint last_match;
  bool last_counts = false;
  for (const ScanEntry& entry : context.entries) {
    const EntryProgress progress = ProgressOf(context, entry, point);
    if (!entry.quiet) tally += static_cast<std::int64_t>(progress.matches);
    if (progress.matches != 0 && progress.last_match > last_match) {
      last_match = progress.last_match;
      last_counts = !entry.quiet;
    }
  }
  state.List.DupCount = tally;

  ScanDisplay& display = context.display;
  const std::uint32_t last_entry = own.Records() - 1;
  if (last_match.partner != 0 && last_match > context.tally_fed) {
    // A match shows the tally before it is entered: one less than the loop's
    // count after a match that counted.
    FeedCheckingAreas(context, last_match.partner);
    display.SetDupCount(last_counts ? tally - 1 : tally);
    context.tally_fed = last_match;
    if (last_match.partner != point.partner && last_match.entry < last_entry)
      display.SetCheckingArea(board.AreaName(last_match.partner));
  }
  FeedCheckingAreas(context, point.partner);
  if (last_match != point) display.SetCheckingArea(board.AreaName(point.partner));
  display.SetCurrentFile(board.names.Name(own.names[point.entry]));
}

// The loop's state at the end of the last pairing begun.
void ShowScanSoFar(ScanContext& context) {
  if (OwnIndex(context).names.empty()) return;
  ShowLoopState(context, {context.last_partner, OwnIndex(context).Records() - 1});
}

[[noreturn]] void RaiseRecorded(ScanContext& context, const RunEnd& end) {
  ShowScanSoFar(context);
  context.display.Flush();
  throw RunEnd(end);
}

void RaiseIfRecorded(ScanContext& context, const std::optional<RunEnd>& end) {
  if (end) RaiseRecorded(context, *end);
}

// Kept out of line so that the check in LoadNameTable, made for every
// pairing, stays small.
[[noreturn]] [[gnu::noinline]] void RaiseTableEnd(ScanContext& context, std::uint32_t area) {
  const IndexSnapshot& index = context.board.Index(area);
  if (!index.opened) {
    ShowScanSoFar(context);
    context.display.Flush();
    ReportCannotOpen(context.state.BoardFiles, IndexFilePath(context.state.BoardFiles, area));
    EndRun(EndKind::CannotOpen, kCannotOpenStatus);
  }
  RaiseRecorded(context, index.read_end ? *index.read_end : *index.close_end);
}

// The key polls after entries [from, to) of the pairing with `partner`. They
// come at no fixed time, so a stretch of entries without a match is polled
// once, after its last entry, which costs the same for a stretch of any
// length; when that poll observes, the screen is brought up to date first.
void PollEntries(ScanContext& context, std::uint32_t partner, std::uint32_t from, std::uint32_t to) {
  if (from == to || context.state.Platform.PollQuietly(1) == 1) return;
  ShowLoopState(context, {partner, to - 1});
  context.display.Flush();
  WriteListOutWhenDue(context.state.List);
  CheckAbortKey(context.state.Platform, context.state.List.DupCount);
}

// The matches of queued entry `index` with `partner`, entered as one step; the
// entry stays queued while its line takes more fields.
void EnterMatches(ScanContext& context, std::uint32_t index, std::uint32_t partner) {
  ScanRun& state = context.state;
  ScanEntry& entry = context.entries[index];
  const std::uint32_t matches = RunCount(context.board, entry.next_run);
  try {
    if (entry.line == kNotCounted)
      entry.line =
          RecordMatches(state.List, context.board.names.Name(entry.name), context.area, partner, matches);
    else
      RecordMatchesOnLine(state.List, entry.line, partner, matches);
  } catch (RunEnd&) {
    // A failed write-out of the list ends the run with the screen as shown so far.
    ShowLoopState(context, {partner, entry.position});
    context.display.Flush();
    throw;
  }
  context.first_areas[entry.name] = context.area;
  // The JSON and CSV forms keep every match's area, so for them an entry
  // stays queued when its line is full.
  if (LineTakes(state.List, entry.line, partner) || state.List.Machine.Enabled())
    Queue(context, index, PartnerRunFrom(entry, entry.next_run + 1));
}

// One pairing: the queued entries' matches in entry order, with the key polls
// of the entries before and between them.
void ScanPairing(ScanContext& context, std::uint32_t partner) {
  context.last_partner = partner;
  std::uint32_t polled = 0;
  for (const std::uint32_t index : TakeQueued(context, partner)) {
    const std::uint32_t position = context.entries[index].position;
    PollEntries(context, partner, polled, position);
    polled = position;
    EnterMatches(context, index, partner);
  }
  PollEntries(context, partner, polled, OwnIndex(context).Records());
}

void BeginScan(ScanContext& context, std::uint32_t area) {
  const BoardSnapshot& board = context.board;
  context.area = area;
  context.tally_at_start = context.state.List.DupCount;
  context.last_partner = 0;
  context.tally_fed = {};
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  // The partners: with /S every area in use (the scanned one passed over), else those after it.
  context.first_partner_index =
      SingleArea(context)
          ? 0
          : static_cast<std::size_t>(std::upper_bound(in_use.begin(), in_use.end(), area) - in_use.begin());
  context.fed_index = context.first_partner_index;
  // A scan takes every entry it queues, so the heads stay free from scan to scan.
  if (context.queue_heads.empty()) context.queue_heads.assign(board.area_names.size() + 1, kNone);
  if (context.first_areas.empty()) context.first_areas.assign(board.names.Size(), 0);
  if (context.wide_partners.empty())
    for (std::size_t k = 0; k < in_use.size(); ++k)
      if (board.AreaName(in_use[k]).size() > kValueFieldWidth) context.wide_partners.push_back(k);
  SortOutEntries(context);
}

}  // namespace

void LoadNameTable(ScanContext& context, std::uint32_t area) {
  if (context.board.table_ends[area - 1]) [[unlikely]]
    RaiseTableEnd(context, area);
}

void ScanArea(ScanContext& context, std::uint32_t area) {
  ScanRun& state = context.state;
  const BoardSnapshot& board = context.board;
  const IndexSnapshot& own = board.Index(area);
  if (!own.opened) {
    context.display.Flush();
    ReportCannotOpen(state.BoardFiles, IndexFilePath(state.BoardFiles, area));
    NoteSkippedArea(state.List.Machine, area, IndexFilePath(state.BoardFiles, area));
    return;
  }

  BeginScan(context, area);
  const std::vector<std::uint32_t>& in_use = board.areas_in_use;
  for (auto partner = in_use.begin() + static_cast<std::ptrdiff_t>(context.first_partner_index);
       partner != in_use.end(); ++partner) {
    if (*partner == state.Settings.SingleArea) continue;
    LoadNameTable(context, *partner);
    ScanPairing(context, *partner);
    // The own index is first read to its end in the first pairing.
    RaiseIfRecorded(context, own.read_end);
  }
  ShowScanSoFar(context);

  // The scan's reader of FILES.RA reads on to its end and is closed, then the
  // own index is closed.
  RaiseIfRecorded(context, board.area_read_end);
  RaiseIfRecorded(context, board.area_close_end);
  RaiseIfRecorded(context, own.close_end);
}

}  // namespace qb
