#include "dupelist/dupe_list.h"

#include <algorithm>
#include <charconv>

#include "dupelist/list_writer.h"
#include "text/program_texts.h"
#include "text/text.h"

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kColumnTitles = "FileName     Found In These Areas";
constexpr std::string_view kRuleLine =
    "------------ ----- ----- ----- ----- ----- ----- ----- ----- ----- -----";
constexpr std::string_view kFooterText = " Duplicates Found";

constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kAreaWidth = 6;

// A changed list reaches the disk at least this often while matches come in.
constexpr auto kWriteInterval = std::chrono::seconds(1);
// Matches closer together than this let the clock be read less often.
constexpr auto kDenseMatches = std::chrono::milliseconds(1);
constexpr std::uint32_t kMaxClockStride = 256;

// The area's number right-aligned in its field, as
// PadLeft(NumberText(area), kAreaWidth) gives it, without a std::string.
class AreaField {
 public:
  explicit AreaField(std::uint32_t area) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, area).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    const std::size_t pad = length < kAreaWidth ? kAreaWidth - length : 0;
    std::fill(text_, text_ + pad, ' ');
    std::copy(digits, end, text_ + pad);
    size_ = pad + length;
  }
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[16];
  std::size_t size_;
};

// The form the list keys and writes: `name` itself unless it holds CR, LF or
// Ctrl-Z, which need a converted copy in `converted`.
std::string_view ListedForm(std::string_view name, std::string& converted) {
  for (const char c : name) {
    if (c == '\r' || c == '\n' || c == '\x1A') {
      converted = ListedName(name);
      return converted;
    }
  }
  return name;
}

void WriteOut(DupeList& list) {
  // A failed write-out ends the run; the list on disk stays the last good one
  // rather than a later retry's.
  list.WriteFailed = true;
  ReplaceListFile(*list.Files, list.File, list.Lines);
  list.WriteFailed = false;
  list.Dirty = false;
  list.LastWrite = Clock::now();
  WriteMachineLists(list);
}

// Reading the clock at every match would cost more than the match itself, so
// it is read every ClockStride matches: the stride doubles while matches come
// densely and falls back to 1 as soon as they thin out, which keeps a changed
// list no more than about a second from the disk.
void WriteOutWhenDue(DupeList& list, std::uint64_t matches = 1) {
  list.MatchesSinceClock += matches;
  if (list.MatchesSinceClock < list.ClockStride) return;
  list.MatchesSinceClock = 0;
  Clock::time_point now = Clock::now();
  if (now - list.LastClock < kDenseMatches) {
    list.ClockStride = std::min(list.ClockStride * 2, kMaxClockStride);
  } else {
    list.ClockStride = 1;
  }
  list.LastClock = now;
  if (list.Dirty && now - list.LastWrite >= kWriteInterval) WriteOut(list);
}

}  // namespace

std::string ListedName(std::string_view name) {
  std::string listed(name);
  for (char& c : listed) {
    if (c == '\r' || c == '\n' || c == '\x1A') c = '?';
  }
  return listed;
}

void WriteListHeader(DupeList& list) {
  list.DupCount = 0;
  list.Finished = false;
  list.WriteFailed = false;
  list.ByName = ListedNames{};
  list.MatchesSinceClock = 0;
  list.ClockStride = 1;
  list.Lines = {std::string(kBanner), std::string(kNoticeLine), std::string(), std::string(kColumnTitles),
                std::string(kRuleLine)};
  list.Created = true;
  list.Dirty = true;
  list.LastClock = Clock::now();
  WriteOut(list);
}

std::uint32_t RecordMatches(DupeList& list, std::string_view name, std::uint32_t area,
                            std::uint32_t other_area, std::uint64_t count) {
  // A line is found by the name as stored, so that two names written alike
  // (A\rB and A?B) keep lines of their own.
  const ListedNames::Entry* found = list.ByName.Find(name);
  if (found == nullptr) {
    std::string converted;
    const std::string_view listed = ListedForm(name, converted);
    const auto line_index = static_cast<std::uint32_t>(list.Lines.size());
    list.ByName.Add(name, {line_index, area});
    const AreaField first(area), other(other_area);
    std::string line = PadLeft(listed, kNameWidth);
    line.reserve(line.size() + first.View().size() + other.View().size());
    line += first.View();
    line += other.View();
    list.Lines.push_back(std::move(line));
    NoteListLine(list.Machine, line_index, listed, area, other_area);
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
  std::string& line = list.Lines[line_index];
  const AreaField field(other_area);
  const std::size_t width = field.View().size();
  const std::size_t room = line.size() < kMaxListLine ? (kMaxListLine - line.size()) / width : 0;
  for (std::uint64_t k = 0; k < count && k < room; ++k) line += field.View();
  if (room != 0) list.Dirty = true;
  WriteOutWhenDue(list, count);
}

bool LineTakes(const DupeList& list, std::uint32_t line, std::uint32_t other_area) {
  return list.Lines[line].size() + AreaField(other_area).View().size() <= kMaxListLine;
}

std::optional<std::uint32_t> ListedFirstArea(const DupeList& list, std::string_view name) {
  const ListedNames::Entry* found = list.ByName.Find(name);
  if (found == nullptr) return std::nullopt;
  return found->first_area;
}

bool ListedUnderOtherArea(const DupeList& list, std::string_view name, std::uint32_t area) {
  const std::optional<std::uint32_t> first = ListedFirstArea(list, name);
  return first && *first != area;
}

void WriteListOutWhenDue(DupeList& list) {
  if (list.Dirty && Clock::now() - list.LastWrite >= kWriteInterval) WriteOut(list);
}

void WriteListFooter(DupeList& list) {
  // All the room first: running out of memory half-way must not leave a part
  // of the footer to be written out.
  std::string tally_line = NumberText(list.DupCount) + std::string(kFooterText);
  list.Lines.reserve(list.Lines.size() + 3);
  list.Lines.emplace_back();
  list.Lines.push_back(std::move(tally_line));
  list.Lines.emplace_back();
  list.Finished = true;
  list.Dirty = true;
  WriteOut(list);
}

void WriteListOut(DupeList& list) {
  if (list.Created && list.Dirty && !list.WriteFailed) WriteOut(list);
}

}  // namespace qb
