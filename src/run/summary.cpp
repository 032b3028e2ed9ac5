#include "run/summary.h"

#include <string_view>
#include <vector>

#include "board/board_snapshot.h"
#include "board/scan_run.h"
#include "dupelist/dupe_list.h"
#include "dupelist/earlier_names.h"
#include "platform/run_end.h"
#include "text/program_texts.h"
#include "text/visible_text.h"

namespace qb {

namespace {

std::string_view HowItEnded(EndKind kind) {
  switch (kind) {
    case EndKind::Normal:
      return "finished";
    case EndKind::CannotOpen:
      return "stopped at a file it cannot open";
    case EndKind::Escape:
      return "stopped with ESC";
    case EndKind::Break:
      return "stopped with Ctrl-C";
    case EndKind::Signal:
      return "stopped by a signal";
    case EndKind::Failure:
      return "stopped by a failed file operation";
  }
  return "stopped";
}

void AppendCount(std::string& text, std::uint64_t count, std::string_view what) {
  text += std::to_string(count);
  text += ' ';
  text += what;
}

}  // namespace

BoardCounts CountBoard(const ScanSettings& settings, const BoardSnapshot& board) {
  BoardCounts counts;
  counts.AreasInUse = board.areas_in_use.size();
  for (const IndexSnapshot& index : board.indexes)
    if (index.loaded && index.opened) counts.IndexEntries += index.Records();
  if (const std::uint32_t single = settings.SingleArea; single != 0)
    counts.AreasToScan = single <= board.area_names.size() && !board.AreaName(single).empty() ? 1 : 0;
  else
    counts.AreasToScan = board.areas_in_use.size();
  return counts;
}

std::string SummaryText(const DupeList& list, const BoardCounts& counts, const RunEnd& end,
                        const EarlierNames* earlier) {
  std::vector<std::size_t> fresh;
  std::vector<std::string_view> gone;
  if (earlier != nullptr) {
    for (std::size_t line = 0; line < list.Lines.size(); ++line)
      if (!earlier->Has(JsonListedName(list.Lines[line]))) fresh.push_back(line);
    gone = GoneNames(list.Lines, *earlier);
  }

  std::string text(kProgramName);
  text += ": ";
  AppendCount(text, static_cast<std::uint64_t>(list.DupCount), "duplicates, ");
  AppendCount(text, list.Lines.size(), "names listed, ");
  AppendCount(text, counts.AreasInUse, "areas in use, ");
  // An early end leaves the walk unfinished: those are the areas it was to scan.
  if (end.kind == EndKind::Normal)
    AppendCount(text, counts.AreasToScan - counts.AreasSkipped, "scanned, ");
  else
    AppendCount(text, counts.AreasToScan, "to scan, ");
  AppendCount(text, counts.AreasSkipped, "skipped, ");
  AppendCount(text, counts.IndexEntries, "index entries read");
  if (earlier != nullptr) {
    text += ", ";
    AppendCount(text, fresh.size(), "new, ");
    AppendCount(text, gone.size(), "gone");
  }
  text += "; ";
  text += HowItEnded(end.kind);
  text += ", exit status ";
  text += std::to_string(end.status);
  text += '\n';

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
  return text;
}

}  // namespace qb
