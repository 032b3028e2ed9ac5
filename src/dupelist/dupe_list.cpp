#include "dupelist/dupe_list.h"

#include <algorithm>
#include <cstring>

#include "dupelist/list_writer.h"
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

constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kAreaWidth = 6;

// A changed list reaches the disk at least this often while matches come in.
constexpr auto kWriteInterval = std::chrono::seconds(1);
// Matches closer together than this let the clock be read less often.
constexpr auto kDenseMatches = std::chrono::milliseconds(1);
constexpr std::uint32_t kMaxClockStride = 256;

// CR, LF and Ctrl-Z as '?', in place.
void ShowLineBreaks(char* begin, char* end) {
  for (char* c = begin; c != end; ++c) {
    const bool breaks = (*c == '\r') | (*c == '\n') | (*c == '\x1A');
    *c = breaks ? '?' : *c;
  }
}

void WriteText(const DupeList& list, BlockWriter& out) {
  for (const std::string_view line : {kBanner, kNoticeLine, std::string_view(), kColumnTitles, kRuleLine}) {
    out.Append(line);
    out.Append(kLineEnd);
  }
  LineText text;
  for (const ListLine& line : list.Lines) {
    out.Append(text.Of(line));
    out.Append(kLineEnd);
  }
  if (!list.Finished) return;
  out.Append(kLineEnd);
  out.Append(NumberText(list.DupCount));
  out.Append(kFooterText);
  out.Append(kLineEnd);
  out.Append(kLineEnd);
}

void WriteOut(DupeList& list) {
  // A failed write-out ends the run; the list on disk stays the last good one
  // rather than a later retry's.
  list.WriteFailed = true;
  ReplaceOutputFile(*list.Files, list.File, [&](BlockWriter& out) { WriteText(list, out); });
  list.WriteFailed = false;
  list.Dirty = false;
  list.LastWrite = list.Now();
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
  const TimePoint now = list.Now();
  if (now - list.LastClock < kDenseMatches) {
    list.ClockStride = std::min(list.ClockStride * 2, kMaxClockStride);
  } else {
    list.ClockStride = 1;
  }
  list.LastClock = now;
  if (list.Dirty && now - list.LastWrite >= kWriteInterval) WriteOut(list);
}

}  // namespace

std::uint32_t AreaFieldWidth(std::uint32_t area) {
  return static_cast<std::uint32_t>(std::max(NumberDigits(area).View().size(), kAreaWidth));
}

std::uint32_t NewLineWidth(std::string_view name, std::uint32_t area, std::uint32_t other_area) {
  // The name is written whole, up to the 255 characters of a text; the first
  // two fields always follow it.
  const std::size_t name_width = std::clamp(name.size(), kNameWidth, kMaxShortString);
  return static_cast<std::uint32_t>(name_width) + AreaFieldWidth(area) + AreaFieldWidth(other_area);
}

std::uint64_t FieldsThatFit(std::uint32_t width, std::uint32_t other_area, std::uint64_t count) {
  const std::uint64_t room = width < kMaxListLine ? (kMaxListLine - width) / AreaFieldWidth(other_area) : 0;
  return std::min(count, room);
}

std::string ListedName(std::string_view name) {
  std::string listed(name);
  ShowLineBreaks(listed.data(), listed.data() + listed.size());
  return listed;
}

std::string_view LineText::Of(const ListLine& line) {
  // A name that fills its field is left to PadLeft, which cuts it at 255.
  const std::string_view name = line.name;
  if (name.size() <= kNameWidth) {
    std::fill_n(text_, kNameWidth - name.size(), ' ');
    std::copy(name.begin(), name.end(), text_ + kNameWidth - name.size());
    size_ = kNameWidth;
  } else {
    const ShortString padded = PadLeft(name, kNameWidth);
    std::copy(padded.begin(), padded.end(), text_);
    size_ = padded.size();
  }
  ShowLineBreaks(text_, text_ + size_);
  AppendField(line.first_area);
  for (const std::uint32_t area : line.areas) AppendField(area);
  return {text_, size_};
}

void LineText::AppendField(std::uint32_t area) {
  // The whole of the field's buffer is copied, a constant size that compiles
  // to a few moves; the text's buffer has room for that past its end.
  // RecordMatches makes no line longer than the buffer; a line made by hand
  // that would be is cut rather than let run past it.
  if (size_ + sizeof(Field::text) > sizeof text_) return;
  const Field& field = FieldOf(area);
  std::memcpy(text_ + size_, field.text, sizeof field.text);
  size_ += field.size;
}

const LineText::Field& LineText::FieldOf(std::uint32_t area) {
  Field& field = fields_[area % fields_.size()];
  if (field.size == 0 || field.area != area) {
    const NumberDigits number(area);
    const std::string_view digits = number.View();
    const std::size_t pad = digits.size() < kAreaWidth ? kAreaWidth - digits.size() : 0;
    std::fill_n(field.text, pad, ' ');
    std::copy(digits.begin(), digits.end(), field.text + pad);
    field.area = area;
    field.size = static_cast<std::uint32_t>(pad + digits.size());
  }
  return field;
}

void WriteListHeader(DupeList& list) {
  list.DupCount = 0;
  list.Finished = false;
  list.WriteFailed = false;
  list.Lines.clear();
  list.ByName = ListedNames{};
  list.Machine.Record = ListRecord{};
  list.MatchesSinceClock = 0;
  list.ClockStride = 1;
  list.Created = true;
  list.Dirty = true;
  list.LastClock = list.Now();
  WriteOut(list);
}

std::uint32_t RecordMatches(DupeList& list, std::string_view name, std::uint32_t area,
                            std::uint32_t other_area, std::uint64_t count) {
  // A line is found by the name as stored, so that two names written alike
  // (A\rB and A?B) keep lines of their own.
  const ListedNames::Entry* found = list.ByName.Find(name);
  if (found == nullptr) {
    const auto line_index = static_cast<std::uint32_t>(list.Lines.size());
    list.ByName.Add(name, {line_index, area});
    // The line is whole before it is listed, so that running out of memory
    // cannot leave a part of it.
    ListLine line{std::string(name), area, NewLineWidth(name, area, other_area), {}};
    line.areas.reserve(4);
    line.areas.push_back(other_area);
    list.Lines.push_back(std::move(line));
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
  ListLine& line = list.Lines[line_index];
  const std::uint64_t taken = FieldsThatFit(line.width, other_area, count);
  if (taken != 0) {
    line.areas.insert(line.areas.end(), taken, other_area);
    line.width += static_cast<std::uint32_t>(taken) * AreaFieldWidth(other_area);
    list.Dirty = true;
  }
  WriteOutWhenDue(list, count);
}

bool LineTakes(const DupeList& list, std::uint32_t line, std::uint32_t other_area) {
  return FieldsThatFit(list.Lines[line].width, other_area, 1) == 1;
}

std::optional<std::uint32_t> ListedFirstArea(const DupeList& list, std::string_view name) {
  const ListedNames::Entry* found = list.ByName.Find(name);
  if (found == nullptr) return std::nullopt;
  return found->first_area;
}

void WriteListOutWhenDue(DupeList& list) {
  if (list.Dirty && list.Now() - list.LastWrite >= kWriteInterval) WriteOut(list);
}

void WriteListFooter(DupeList& list) {
  list.Finished = true;
  list.Dirty = true;
  WriteOut(list);
}

void WriteListOut(DupeList& list) {
  if (list.Created && list.Dirty && !list.WriteFailed) WriteOut(list);
}

}  // namespace qb
