#include "run/summary.h"

#include <string_view>
#include <vector>

#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "dupelist/dupe_list.h"
#include "dupelist/earlier_names.h"
#include "platform/run_end.h"
#include "run/earlier_list.h"
#include "text/program_texts.h"
#include "text/visible_text.h"

namespace qb {

namespace {

// "1 duplicate", "2 duplicates": `one` for a count of 1, else `many`.
void AppendCount(std::string& text, std::uint64_t count, std::string_view one, std::string_view many) {
  text += std::to_string(count);
  text += ' ';
  text += count == 1 ? one : many;
}

// Whether this run's list can be compared: the run finished and read every
// area it was to scan.
bool ListIsWhole(const BoardCounts& counts, const RunEnd& end) {
  return end.kind == EndKind::Normal && counts.AreasSkipped == 0;
}

}  // namespace

BoardCounts CountBoard(const ScanSettings& settings, const BoardSnapshot& board) {
  BoardCounts counts;
  counts.AreasInUse = board.areas_in_use.size();
  for (const IndexSnapshot& index : board.indexes)
    if (index.loaded && index.opened) counts.IndexEntries += index.Records();
  if (const std::uint32_t single = settings.SingleArea; single != 0)
    counts.AreasToScan =
        single <= board.area_names.size() && !board.AreaName(AreaNumber{single}).empty() ? 1 : 0;
  else
    counts.AreasToScan = board.areas_in_use.size();
  return counts;
}

std::string SinceText(const SinceList& since, const BoardCounts& counts, const RunEnd& end) {
  return NoComparisonLine(since, end.kind == EndKind::Normal, counts.AreasSkipped == 0);
}

std::string SummaryText(const DupeList& list, const BoardCounts& counts, const RunEnd& end,
                        const std::vector<UnreadIndex>& unread, const SinceList& since) {
  // New and gone only between two lists that are whole; else one line says why not.
  const EarlierNames* earlier = ListIsWhole(counts, end) ? since.names.get() : nullptr;
  std::vector<std::size_t> fresh;
  std::vector<std::string_view> gone;
  if (earlier != nullptr) {
    for (std::size_t line = 0; line < list.Lines.size(); ++line)
      if (!earlier->Has(JsonListedName(list.Lines[line]))) fresh.push_back(line);
    gone = GoneNames(list.Lines, *earlier);
  }

  std::string text(kProgramName);
  text += ": ";
  AppendCount(text, static_cast<std::uint64_t>(list.DupCount), "duplicate, ", "duplicates, ");
  AppendCount(text, list.Lines.size(), "name listed, ", "names listed, ");
  AppendCount(text, counts.AreasInUse, "area in use, ", "areas in use, ");
  // A walk cut short: those are the areas it was to scan, not all of them scanned.
  if (counts.Walked)
    AppendCount(text, counts.AreasToScan - counts.AreasSkipped, "scanned, ", "scanned, ");
  else
    AppendCount(text, counts.AreasToScan, "to scan, ", "to scan, ");
  AppendCount(text, counts.AreasSkipped, "skipped, ", "skipped, ");
  AppendCount(text, counts.IndexEntries, "index entry read", "index entries read");
  if (earlier != nullptr) {
    text += ", ";
    AppendCount(text, fresh.size(), "new, ", "new, ");
    AppendCount(text, gone.size(), "gone", "gone");
  }
  text += "; ";
  text += WordsFor(end.kind).phrase;
  text += ", exit status ";
  text += std::to_string(end.status);
  text += '\n';

  // Why each area that could not be read was not: its "Cannot Open " line does not say.
  for (const UnreadIndex& index : unread) {
    text += "area ";
    text += std::to_string(index.area);
    text += " not read: ";
    text += VisibleText(index.path);
    text += ": ";
    text += index.reason;
    text += '\n';
  }
  for (std::size_t line : fresh) {
    const ListLine& listed = list.Lines[line];
    text += "new ";
    text += VisibleText(JsonListedName(listed));
    text += ' ';
    text += std::to_string(listed.first_area);
    for (std::uint32_t area : listed.areas) {
      text += ' ';
      text += std::to_string(area);
    }
    text += '\n';
  }
  for (std::string_view name : gone) {
    text += "gone ";
    text += VisibleText(name);
    text += '\n';
  }
  text += SinceText(since, counts, end);
  return text;
}

}  // namespace qb
