// The duplicate list VESTORN.LST. Its lines live in memory as data (a name,
// its first area, the areas of its fields), with an index from a name to its
// line; their text is made only when the list is written out by atomic
// replacement through VESTORN.$$$: after the header, at least once a second
// while matches come in, and at every end of the run.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dupelist/list_writer.h"
#include "dupelist/listed_names.h"
#include "dupelist/machine_lists.h"

namespace qb {

// The longest line that an appended area field may produce.
inline constexpr std::size_t kMaxListLine = 255;

class FileOps;

// One data line of the list. Its text is the name right-aligned in 12
// characters (CR, LF and Ctrl-Z shown as '?'), then the first area's field and
// the other areas' fields, each right-aligned in 6.
struct ListLine {
  std::string name;  // as stored in the index
  std::uint32_t first_area;
  std::uint32_t width;               // the length of its text
  std::vector<std::uint32_t> areas;  // the other areas whose fields it takes, in order
};

// Where the list reads the time; a test sets its own.
using ListClock = std::function<std::chrono::steady_clock::time_point()>;

struct DupeList {
  // Where the list goes, set before WriteListHeader.
  FileOps* Files = nullptr;
  OutputFile File = ListOutputFile(".");
  MachineLists Machine;  // the JSON and CSV forms, when asked for

  std::int64_t DupCount = 0;    // 64 bits: a hostile board can pass 2^31 matches
  bool Created = false;         // the header has been written
  bool Finished = false;        // the footer has been added
  bool Dirty = false;           // lines changed since the last write-out
  bool WriteFailed = false;     // a write-out failed; the run ends and nothing is retried
  std::vector<ListLine> Lines;  // the data lines, between the header and the footer
  ListedNames ByName;           // the lines' names, as stored

  ListClock Now = [] { return std::chrono::steady_clock::now(); };
  // The clock is read every `ClockStride` matches; see RecordDuplicate.
  std::uint64_t MatchesSinceClock = 0;
  std::uint32_t ClockStride = 1;
  std::chrono::steady_clock::time_point LastClock{};
  std::chrono::steady_clock::time_point LastWrite{};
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

// How full a line is, in the characters of its text: the rules RecordMatches
// follows, for a caller that works out ahead of it when lines fill. The width
// of a new line of `name` under `area` with the field of `other_area`:
std::uint32_t NewLineWidth(std::string_view name, std::uint32_t area, std::uint32_t other_area);
// How many of `count` fields of `other_area` a line of `width` still takes whole.
std::uint64_t FieldsThatFit(std::uint32_t width, std::uint32_t other_area, std::uint64_t count);
// The characters the field of `area` takes.
std::uint32_t AreaFieldWidth(std::uint32_t area);
// The first area of the line `name` stands on, if it is listed. A line keeps
// its first area for the whole run, so a match of `name` entered for any other
// area changes nothing.
std::optional<std::uint32_t> ListedFirstArea(const DupeList& list, std::string_view name);
// Writes a changed list out when the last write-out is a second old; for a
// caller whose matches are counted rather than entered one by one.
void WriteListOutWhenDue(DupeList& list);
void WriteListFooter(DupeList& list);
// Writes the list out now if it was created and changed; used at every end.
void WriteListOut(DupeList& list);

// The name as it stands on its line: CR, LF and Ctrl-Z become '?' so that a
// name can neither break the line nor end the file for a text reader.
std::string ListedName(std::string_view name);

// Makes the text of data lines. Most fields repeat a few areas, so each area's
// field is made once and copied after that.
class LineText {
 public:
  // The text of `line`, without its line end; valid until the next call.
  std::string_view Of(const ListLine& line);

 private:
  struct Field {
    std::uint32_t area = 0;
    std::uint32_t size = 0;  // 0: not made yet
    char text[12];
  };
  void AppendField(std::uint32_t area);
  const Field& FieldOf(std::uint32_t area);

  // A name of up to 255 characters and two fields of up to 10 digits, or
  // fields up to 255 characters; and room to copy a whole Field::text past that.
  char text_[kMaxListLine + 20 + sizeof(Field::text)];
  std::size_t size_ = 0;
  std::array<Field, 256> fields_{};
};

}  // namespace qb
