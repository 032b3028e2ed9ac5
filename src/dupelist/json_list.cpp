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

// The key is written unescaped, so it must hold no quote or backslash. `after` is what follows the
// value: a comma by default, or the closing brace for the last member.
void Member(BlockWriter& out, std::string_view key, const Json& value, std::string_view after = ",") {
  out.Append('"');
  out.Append(key);
  out.Append("\":");
  out.Append(value.dump());
  out.Append(after);
}

// A name as a JSON string. Its glyphs hold no control character, so only a
// quote and a backslash need escaping.
void NameString(std::string& out, std::string_view name, std::string& utf8) {
  utf8.clear();
  AppendDistinctUtf8FromCp437(name, utf8);
  out += '"';
  std::size_t start = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if (utf8[at] != '"' && utf8[at] != '\\') continue;
    out += std::string_view(utf8).substr(start, at - start);
    out += '\\';
    // The next run starts at the quote or backslash itself, so it is copied after its escape: A"B
    // gives A, then a backslash, then "B.
    start = at;
  }
  out += std::string_view(utf8).substr(start);
  out += '"';
}

// The numbers of `areas`, comma-separated.
void AreaNumbers(std::string& out, const std::vector<std::uint32_t>& areas) {
  for (std::size_t k = 0; k < areas.size(); ++k) {
    if (k != 0) out += ',';
    out += NumberDigits(areas[k]).View();
  }
}

// Lines [first, end) of the list's "duplicates", `compared` with --since's
// earlier names.
void Duplicates(const MachineLists& lists, const std::vector<ListLine>& lines, bool compared,
                std::size_t first, std::size_t end, std::string& out) {
  std::string utf8;
  for (std::size_t line = first; line < end; ++line) {
    out += line == 0 ? "\n{\"name\":" : ",\n{\"name\":";
    NameString(out, lines[line].name, utf8);
    out += ",\"first_area\":";
    out += NumberDigits(lines[line].first_area).View();
    // The areas of the text line, as the CSV has them; every match, also
    // those the full line left off, is in the partners' counts.
    out += ",\"other_areas\":[";
    AreaNumbers(out, lines[line].areas);
    out += "],\"matches\":";
    out += NumberDigits(lists.Record.Matches(line)).View();
    out += ",\"partners\":[";
    bool first_partner = true;
    lists.Record.ForEachPartner(line, [&](std::uint32_t area, std::int64_t count) {
      out += first_partner ? "{\"area\":" : ",{\"area\":";
      first_partner = false;
      out += NumberDigits(area).View();
      out += ",\"count\":";
      out += NumberDigits(count).View();
      out += '}';
    });
    out += "]";
    if (compared) out += lists.Earlier->Has(utf8) ? ",\"new\":false" : ",\"new\":true";
    out += "}";
  }
}

}  // namespace

void WriteJsonList(const MachineLists& lists, const std::vector<ListLine>& lines, std::int64_t tally,
                   const RunEnd* end, TaskTeam* team, BlockWriter& out) {
  out.Append('{');
  Member(out, "program", kProgramName);
  Member(out, "version", kProgramVersion);
  Member(out, "complete", end != nullptr && end->kind == EndKind::Normal);
  Member(out, "end", end != nullptr ? Json(WordsFor(end->kind).name) : Json(nullptr));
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
  out.Append("],\n\"not_read\":[");
  first = true;
  for (const UnreadArea& unread : lists.NotRead) {
    out.Append(first ? "\n" : ",\n");
    first = false;
    out.Append(Json{{"number", unread.number}, {"path", unread.path}, {"reason", unread.reason}}.dump(
        -1, ' ', false, Json::error_handler_t::replace));
  }

  // --since: new and gone only for a list that is whole (the run finished and
  // read every area it was to scan). Any other carries the earlier names on
  // as its "baseline", for the next run to compare with instead.
  const bool whole = end != nullptr && end->kind == EndKind::Normal && lists.Skipped.empty();
  const bool compared = lists.Earlier != nullptr && whole;
  out.Append("],\n\"duplicates\":[");
  WriteLinesInParts(
      team, lines.size(),
      [&](std::size_t first, std::size_t end, std::string& text) {
        Duplicates(lists, lines, compared, first, end, text);
      },
      out);
  out.Append("],\n");
  if (lists.Earlier != nullptr) {
    out.Append(compared ? "\"gone\":[" : "\"baseline\":[");
    first = true;
    const auto add = [&](std::string_view name) {
      out.Append(first ? "\n" : ",\n");
      first = false;
      out.Append(Json(std::string(name)).dump());
    };
    if (compared)
      for (std::string_view gone : GoneNames(lines, *lists.Earlier)) add(gone);
    else
      lists.Earlier->ForEach(add);
    out.Append("],\n");
  }
  Member(out, "tally", tally, "}\n");
}

}  // namespace qb
