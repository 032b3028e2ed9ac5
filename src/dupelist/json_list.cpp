#include "dupelist/json_list.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "dupelist/earlier_names.h"
#include "dupelist/list_line.h"
#include "dupelist/list_writer.h"
#include "dupelist/machine_lists.h"
#include "platform/run_end.h"
#include "text/cp437.h"
#include "text/program_texts.h"
#include "text/text.h"

namespace qb {

namespace {

using Json = nlohmann::ordered_json;

std::string_view EndName(EndKind kind) {
  switch (kind) {
    case EndKind::Normal:
      return "normal";
    case EndKind::CannotOpen:
      return "cannot-open";
    case EndKind::Escape:
      return "escape";
    case EndKind::Break:
      return "break";
    case EndKind::Signal:
      return "signal";
    case EndKind::Failure:
      return "failure";
  }
  return "failure";
}

void Member(BlockWriter& out, std::string_view key, const Json& value, std::string_view after = ",") {
  out.Append('"');
  out.Append(key);
  out.Append("\":");
  out.Append(value.dump());
  out.Append(after);
}

// ",N" `count` times, without the comma the first time when `first` is set.
// A long run goes out in blocks of the repeated text rather than number by
// number.
void RepeatedArea(BlockWriter& out, std::uint32_t area, std::int64_t count, bool& first) {
  std::string item(1, ',');
  item += NumberDigits(area).View();
  if (first && count > 0) {
    out.Append(std::string_view(item).substr(1));
    first = false;
    --count;
  }
  constexpr std::int64_t kItemsABlock = 4096;
  if (count >= kItemsABlock) {
    std::string block;
    block.reserve(item.size() * kItemsABlock);
    for (std::int64_t k = 0; k < kItemsABlock; ++k) block.append(item);
    for (; count >= kItemsABlock; count -= kItemsABlock) out.Append(block);
  }
  for (; count > 0; --count) out.Append(item);
}

}  // namespace

void WriteJsonList(const MachineLists& lists, const std::vector<ListLine>& lines, std::int64_t tally,
                   const RunEnd* end, BlockWriter& out) {
  out.Append('{');
  Member(out, "program", kProgramName);
  Member(out, "version", kProgramVersion);
  Member(out, "complete", end != nullptr && end->kind == EndKind::Normal);
  Member(out, "end", end != nullptr ? Json(EndName(end->kind)) : Json(nullptr));
  Member(out, "exit_status", end != nullptr ? Json(end->status) : Json(nullptr), ",\n");
  Member(out, "ignore_extensions", lists.IgnoreExtensions);
  Member(out, "ignore_case", lists.IgnoreCase);
  Member(out, "single_area", lists.SingleArea, ",\n");

  out.Append("\"areas\":[");
  bool first = true;
  for (std::size_t k = 0; k < lists.AreaNames.size(); ++k) {
    if (lists.AreaNames[k].empty()) continue;
    out.Append(first ? "\n" : ",\n");
    first = false;
    out.Append(Json{{"number", k + 1}, {"name", Utf8FromCp437(lists.AreaNames[k])}}.dump());
  }
  out.Append("],\n\"skipped\":[");
  first = true;
  for (const SkippedArea& skipped : lists.Skipped) {
    out.Append(first ? "\n" : ",\n");
    first = false;
    // A path is the host's bytes: UTF-8 as it stands, any other byte replaced.
    out.Append(Json{{"number", skipped.number}, {"path", skipped.path}}.dump(-1, ' ', false,
                                                                             Json::error_handler_t::replace));
  }

  out.Append("],\n\"duplicates\":[");
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::string name = JsonListedName(lines[line]);
    out.Append(line == 0 ? "\n{\"name\":" : ",\n{\"name\":");
    out.Append(Json(name).dump());
    out.Append(",\"first_area\":");
    out.Append(Json(lines[line].first_area).dump());
    out.Append(",\"other_areas\":[");
    bool first_area = true;
    lists.Record.ForEachRun(
        line, [&](std::uint32_t area, std::int64_t count) { RepeatedArea(out, area, count, first_area); });
    out.Append("]");
    if (lists.Earlier != nullptr) out.Append(lists.Earlier->Has(name) ? ",\"new\":false" : ",\"new\":true");
    out.Append("}");
  }
  out.Append("],\n");
  if (lists.Earlier != nullptr) {
    out.Append("\"gone\":[");
    first = true;
    for (std::string_view gone : GoneNames(lines, *lists.Earlier)) {
      out.Append(first ? "\n" : ",\n");
      first = false;
      out.Append(Json(std::string(gone)).dump());
    }
    out.Append("],\n");
  }
  Member(out, "tally", tally, "}\n");
}

}  // namespace qb
