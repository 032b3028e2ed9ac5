// What the list's machine-readable forms, JSON and CSV, hold beyond the text
// list's lines and tally: where they go, the run's options, the board's areas
// and every recorded match. list_forms.h writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dupelist/list_record.h"
#include "dupelist/list_writer.h"

namespace qb {

class EarlierNames;

struct MachineOutput {
  std::string path;     // as given; empty: not asked for; "-": standard output
  OutputFile file;      // when a file
  bool failed = false;  // a write failed; the run ends and nothing is retried

  bool Asked() const { return !path.empty(); }
  bool ToStandardOutput() const { return path == "-"; }
};

// A scanned area whose own index could not be opened, so it was left out.
struct SkippedArea {
  std::uint32_t number;
  std::string path;
};

// An area whose index could not be opened (a skipped one, or the partner that
// ended the run), with the reason in the system's words.
struct UnreadArea {
  std::uint32_t number;
  std::string path;
  std::string reason;
};

struct MachineLists {
  // The run's options, as the JSON form states them.
  bool IgnoreExtensions = false;
  bool IgnoreCase = false;
  std::uint16_t SingleArea = 0;
  MachineOutput Json;
  MachineOutput Csv;
  // Either form asked for: the record is kept.
  bool Enabled() const { return Json.Asked() || Csv.Asked(); }
  ListRecord Record;
  std::vector<std::string> AreaNames;  // by area number - 1; empty for a slot not in use
  std::vector<SkippedArea> Skipped;
  std::vector<UnreadArea> NotRead;
  // --since: the earlier list, for each line's "new" and the "gone" names.
  const EarlierNames* Earlier = nullptr;
};

// A new line of the list, after the last, with its first match.
inline void NoteListLine(MachineLists& lists, std::uint32_t other_area) {
  if (lists.Enabled()) lists.Record.AddLine(other_area);
}
// `count` more matches of `other_area` on line `line` of the list, counted
// whether or not their fields fit on the text line.
inline void NoteListMatches(MachineLists& lists, std::size_t line, std::uint32_t other_area,
                            std::int64_t count) {
  if (lists.Enabled()) lists.Record.AddMatches(line, other_area, count);
}
// Area `number` of FILES.RA, with its name for this run (empty: not in use).
void NoteArea(MachineLists& lists, std::uint32_t number, std::string_view name);
void NoteSkippedArea(MachineLists& lists, std::uint32_t number, std::string path);
void NoteUnreadArea(MachineLists& lists, std::uint32_t number, std::string path, std::string reason);

}  // namespace qb
