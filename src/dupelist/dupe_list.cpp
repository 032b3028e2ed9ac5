#include "dupelist/dupe_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/program_texts.h"
#include "text/text.h"

namespace qb {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

constexpr std::string_view kColumnTitles = "FileName     Found In These Areas";
constexpr std::string_view kRuleLine =
    "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----";
constexpr std::string_view kFooterText = " Duplicates Found";
constexpr std::string_view kLineEnd = "\r\n";

// A changed list reaches the disk at least this often while matches come in,
// unless its write-outs are slow: the next one then waits this many times
// the last one's cost, so that writing out takes a small share of the run
// however long the lists grow.
constexpr auto kWriteInterval = std::chrono::seconds(1);
constexpr int kWriteCostFactor = 5;
// Matches closer together than this let the clock be read less often.
constexpr auto kDenseMatches = std::chrono::milliseconds(1);
constexpr std::uint32_t kMaxClockStride = 256;

}  // namespace

void WriteListText(const DupeList& list, BlockWriter& out) {
  for (const std::string_view line : {kBanner, kNoticeLine, std::string_view(), kColumnTitles, kRuleLine}) {
    out.Append(line);
    out.Append(kLineEnd);
  }
  const std::vector<ListLine>& lines = list.Lines;
  WriteLinesInParts(
      list.Team, lines.size(),
      [&lines](std::size_t first, std::size_t end, std::string& text) {
        LineText line_text;
        for (std::size_t k = first; k < end; ++k) {
          text += line_text.Of(lines[k]);
          text += kLineEnd;
        }
      },
      out);
  if (!list.Finished) return;
  out.Append(kLineEnd);
  out.Append(NumberText(list.DupCount));
  out.Append(kFooterText);
  out.Append(kLineEnd);
  out.Append(kLineEnd);
}

namespace {

// `last`: the end's write-out, the one a FIFO waits for.
bool WriteOutDue(const DupeList& list, TimePoint now) {
  const auto wait =
      std::max<std::chrono::steady_clock::duration>(kWriteInterval, kWriteCostFactor * list.LastWriteCost);
  return list.Dirty && now - list.LastWrite >= wait;
}

void WriteOut(DupeList& list, bool last = false) {
  const TimePoint start = list.Now();
  // A failed write-out ends the run; the list on disk stays the last good one
  // rather than a later retry's.
  list.WriteFailed = true;
  const bool written = WriteOutputFile(
      *list.Files, list.File, [&](BlockWriter& out) { WriteListText(list, out); }, last);
  list.WriteFailed = false;
  if (written) list.Dirty = false;
  if (list.AfterWriteOut) list.AfterWriteOut(list);
  // Timed when every form is written, so that their cost paces the next.
  list.LastWrite = list.Now();
  list.LastWriteCost = list.LastWrite - start;
}

// Reading the clock at every match would cost more than the match itself, so
// it is read every ClockStride matches: the stride doubles while matches come
// densely and falls back to 1 as soon as they thin out, which keeps a changed
// list no more than about a second from the disk.
void WriteOutWhenDue(DupeList& list, std::uint64_t matches = 1) {
  list.MatchesSinceClock += matches;
  if (list.MatchesSinceClock < list.ClockStride) return;
  list.MatchesSinceClock = 0;
  const TimePoint now = list.Now();
  if (now - list.LastClock < kDenseMatches) {
    list.ClockStride = std::min(list.ClockStride * 2, kMaxClockStride);
  } else {
    list.ClockStride = 1;
  }
  list.LastClock = now;
  if (WriteOutDue(list, now)) WriteOut(list);
}

}  // namespace

void WriteListHeader(DupeList& list) {
  list.DupCount = 0;
  list.Finished = false;
  list.WriteFailed = false;
  list.Lines.clear();
  list.ByName = ListedNames{};
  list.Indexed = 0;
  list.Machine.Record = ListRecord{};
  list.MatchesSinceClock = 0;
  list.ClockStride = 1;
  list.LastWriteCost = {};
  list.Created = true;
  list.Dirty = true;
  list.LastClock = list.Now();
  WriteOut(list);
}

namespace {

// The names of lines appended whole are indexed only when a name is looked up.
void IndexNames(DupeList& list) {
  for (; list.Indexed < list.Lines.size(); ++list.Indexed) {
    const ListLine& line = list.Lines[list.Indexed];
    list.ByName.Add(line.name, {static_cast<std::uint32_t>(list.Indexed), line.first_area});
  }
}

}  // namespace

std::uint32_t RecordMatches(DupeList& list, std::string_view name, std::uint32_t area,
                            std::uint32_t other_area, std::uint64_t count) {
  // A line is found by the name as stored, so that two names written alike
  // (A\rB and A?B) keep lines of their own.
  IndexNames(list);
  const ListedNames::Entry* found = list.ByName.Find(name);
  if (found == nullptr) {
    const auto line_index = static_cast<std::uint32_t>(list.Lines.size());
    list.ByName.Add(name, {line_index, area});
    // The line is whole before it is listed, so that running out of memory
    // cannot leave a part of it.
    list.Lines.push_back(NewListLine(name, area, other_area));
    ++list.Indexed;
    NoteListLine(list.Machine, other_area);
    ++list.DupCount;
    list.Dirty = true;
    if (count > 1) {
      RecordMatchesOnLine(list, line_index, other_area, count - 1);
    } else {
      WriteOutWhenDue(list);
    }
    return line_index;
  }
  if (found->first_area == area) {
    const std::uint32_t line_index = found->line;
    RecordMatchesOnLine(list, line_index, other_area, count);
    return line_index;
  }
  // A name listed under another first area changes nothing.
  WriteOutWhenDue(list, count);
  return kNotCounted;
}

void RecordDuplicate(DupeList& list, std::string_view name, std::uint32_t area, std::uint32_t other_area) {
  RecordMatches(list, name, area, other_area, 1);
}

void RecordMatchesOnLine(DupeList& list, std::uint32_t line_index, std::uint32_t other_area,
                         std::uint64_t count) {
  // Every match counts, also those whose field no longer fits on the line.
  list.DupCount += static_cast<std::int64_t>(count);
  NoteListMatches(list.Machine, line_index, other_area, count);
  if (AddFields(list.Lines[line_index], other_area, count) != 0) list.Dirty = true;
  WriteOutWhenDue(list, count);
}

bool LineTakes(const DupeList& list, std::uint32_t line, std::uint32_t other_area) {
  return FieldsThatFit(list.Lines[line].width, other_area, 1) == 1;
}

std::optional<std::uint32_t> ListedFirstArea(DupeList& list, std::string_view name) {
  IndexNames(list);
  const ListedNames::Entry* found = list.ByName.Find(name);
  if (found == nullptr) return std::nullopt;
  return found->first_area;
}

void AppendLines(DupeList& list, std::vector<ListLine>& lines, std::int64_t matches,
                 std::span<const LineMatches> by_line) {
  const std::size_t first = list.Lines.size();
  // A line's first match makes it; lines come in the order of their first matches.
  std::uint32_t made = 0;
  for (const LineMatches& step : by_line) {
    std::uint64_t count = step.count;
    if (step.line == made) {
      NoteListLine(list.Machine, step.other_area);
      ++made;
      --count;
    }
    if (count != 0)
      NoteListMatches(list.Machine, first + step.line, step.other_area, static_cast<std::int64_t>(count));
  }
  for (ListLine& line : lines) list.Lines.push_back(std::move(line));
  lines.clear();
  list.DupCount += matches;
  list.Dirty = true;
  WriteOutWhenDue(list, static_cast<std::uint64_t>(matches));
}

void WriteListOutWhenDue(DupeList& list) {
  if (WriteOutDue(list, list.Now())) WriteOut(list);
}

void WriteListFooter(DupeList& list) {
  list.Finished = true;
  list.Dirty = true;
  WriteOut(list);
}

void WriteListOut(DupeList& list) {
  if (list.Created && list.Dirty && !list.WriteFailed) WriteOut(list, true);
}

}  // namespace qb
