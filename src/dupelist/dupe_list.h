// The duplicate list VESTORN.LST. Its lines live in memory as data (a name,
// its first area, the areas of its fields), with an index from a name to its
// line; their text is made only when the list is written out by atomic
// replacement through VESTORN.$$$: after the header, at least once a second
// while matches come in, and at every end of the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dupelist/list_line.h"
#include "dupelist/list_writer.h"
#include "dupelist/listed_names.h"
#include "dupelist/machine_lists.h"

namespace qb {

class FileOps;
class TaskTeam;

// Where the list reads the time; a test sets its own.
using ListClock = std::function<std::chrono::steady_clock::time_point()>;

struct DupeList {
  // Where the list goes, set before WriteListHeader.
  FileOps* Files = nullptr;
  OutputFile File = ListOutputFile(".");
  MachineLists Machine;  // the JSON and CSV forms, when asked for
  // What is written after each write-out of the list while the run goes on
  // (the JSON and CSV forms: WriteMachineLists); handed in by whoever sets the
  // list up, so that the list knows nothing of the other forms.
  std::function<void(DupeList&)> AfterWriteOut;
  // Threads that make the text of a long list at a write-out; none: the
  // calling thread makes it alone.
  TaskTeam* Team = nullptr;

  std::int64_t DupCount = 0;    // 64 bits: a hostile board can pass 2^31 matches
  bool Created = false;         // the header has been written
  bool Finished = false;        // the footer has been added
  bool Dirty = false;           // lines changed since the last write-out
  bool WriteFailed = false;     // a write-out failed; the run ends and nothing is retried
  std::vector<ListLine> Lines;  // the data lines, between the header and the footer
  ListedNames ByName;           // the names of Lines[0, Indexed), as stored
  std::size_t Indexed = 0;      // brought up to Lines.size() when a name is next looked up

  ListClock Now = [] { return std::chrono::steady_clock::now(); };
  // The clock is read every `ClockStride` matches; see RecordDuplicate.
  std::uint64_t MatchesSinceClock = 0;
  std::uint32_t ClockStride = 1;
  std::chrono::steady_clock::time_point LastClock{};
  std::chrono::steady_clock::time_point LastWrite{};    // when the last write-out was done
  std::chrono::steady_clock::duration LastWriteCost{};  // how long it took, all its forms
};

void WriteListHeader(DupeList& list);
// Enters one match of `name` in scanned area `area` with area `other_area`.
void RecordDuplicate(DupeList& list, std::string_view name, std::uint32_t area, std::uint32_t other_area);
inline constexpr std::uint32_t kNotCounted = UINT32_MAX;
// `count` (at least 1) such matches at once, as that many RecordDuplicate
// calls in a row would enter them: the tally rises by `count` and the line
// takes as many area fields as still fit whole. Gives the index in Lines of the
// name's line when the matches counted (the name stands under first area
// `area`), else kNotCounted (it stands under another first area: nothing
// changes). Later matches of the same name and area may go through
// RecordMatchesOnLine, which does the same without looking the name up.
std::uint32_t RecordMatches(DupeList& list, std::string_view name, std::uint32_t area,
                            std::uint32_t other_area, std::uint64_t count);
void RecordMatchesOnLine(DupeList& list, std::uint32_t line, std::uint32_t other_area, std::uint64_t count);
// Whether line `line` still takes the field of `other_area` whole.
bool LineTakes(const DupeList& list, std::uint32_t line, std::uint32_t other_area);

// The first area of the line `name` stands on, if it is listed. A line keeps
// its first area for the whole run, so a match of `name` entered for any other
// area changes nothing.
std::optional<std::uint32_t> ListedFirstArea(DupeList& list, std::string_view name);
// Appends `lines`, whose names stand on no line yet, each with all its fields,
// as the RecordMatches calls of their `matches` matches would have made
// them; for a caller that works out each name's first area beforehand. The
// JSON and CSV forms, which note every match, take `by_line`: all those
// matches in the order they came (none needed when the list keeps neither
// form). The lines are moved out of `lines`.
void AppendLines(DupeList& list, std::vector<ListLine>& lines, std::int64_t matches,
                 std::span<const LineMatches> by_line = {});
// Writes a changed list out when the next write-out is due (a second after
// the last, or several times its cost when that is longer); for a caller
// whose matches are counted rather than entered one by one.
void WriteListOutWhenDue(DupeList& list);
void WriteListFooter(DupeList& list);
// The list's text as it stands: the header, the lines and, once finished, the
// footer.
void WriteListText(const DupeList& list, BlockWriter& out);
// Writes the list out now if it was created and changed, as its last
// write-out (a FIFO takes it); a run's own end goes through FinishListOutputs.
void WriteListOut(DupeList& list);

}  // namespace qb
