// The list's machine-readable forms, JSON and CSV, asked for on the command
// line. They are written at the moments the list is (after the header, at
// least once a second while matches come in, at every end), each by atomic
// replacement, or once at the end when they go to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dupelist/list_record.h"
#include "dupelist/list_writer.h"

namespace qb {

struct DupeList;
struct RunEnd;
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

// The files, after a write-out of the list while the run goes on.
void WriteMachineLists(DupeList& list);
// At the end of a run whose list was created: the files, then (once the
// terminal is given back) standard output. A failure ends the run as any
// failed write does.
void FinishMachineLists(DupeList& list, const RunEnd& end);
void WriteMachineListsToStandardOutput(DupeList& list, const RunEnd& end);

// Code page 437 text as the UTF-8 of the glyphs the screen shows for it, so no
// control character is left.
std::string Utf8FromCp437(std::string_view text);

}  // namespace qb
