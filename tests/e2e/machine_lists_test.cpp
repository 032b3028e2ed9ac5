// The JSON and CSV lists of real runs, read back against the text list of the
// same run: every line's name and areas must agree, the JSON keeping the
// matches the 255-character line has no room for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "list_check.h"
#include "process.h"

namespace {

using Json = nlohmann::json;
using qb::board::Area;
using qb::board::AreaPlan;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::testing::ParsedList;
using qb::testing::ProcessResult;

// One record of an RFC 4180 file with LF line ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(field.empty() && row.empty()) << "the CSV does not end in a line end";
  return rows;
}

// Code page 437 as the screen shows it, for the few bytes the board below uses.
std::string Glyphs(const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) {
    switch (static_cast<unsigned char>(c)) {
      case 0x01:
        utf8 += "\u263A";
        break;
      case 0x81:
        utf8 += "\u00FC";
        break;
      case 0xE1:
        utf8 += "\u00DF";
        break;
      case '?':
        // The board's one '?' in a text line is the CR of X\rY.ZIP, which the
        // JSON and CSV show by its glyph.
        utf8 += "\u266A";
        break;
      default:
        utf8 += c;
    }
  }
  return utf8;
}

// 45 areas share SHARED.ZIP, area 1 twice, so its line (88 matches) runs past
// 255 characters; names and area names hold commas, quotes, a control byte,
// code page 437 letters and a CR that the text list writes as '?'.
BoardPlan MixedBoard() {
  BoardPlan plan;
  for (int area = 1; area <= 45; ++area)
    plan.areas.push_back(Area("Area " + std::to_string(area), {"SHARED.ZIP"}));
  plan.areas[0].files = {"SHARED.ZIP",
                         "\x81"
                         "BER.ZIP",
                         "SHARED.ZIP", "GRO\xE1.TXT"};
  plan.areas[1].files = {
      "\x81"
      "BER.ZIP",
      "A,B.ZIP", "SHARED.ZIP", "X\rY.ZIP"};
  plan.areas[2].name = "Odd, \"quoted\" \x01 name";
  plan.areas[2].files = {"A,B.ZIP", "SHARED.ZIP", "X\rY.ZIP", "Q\"T.ZIP", "GRO\xE1.TXT"};
  plan.areas[6].files = {"SHARED.ZIP", "Q\"T.ZIP"};
  return plan;
}

struct Outputs {
  TempDir dir;
  ProcessResult result;
  std::string list, json, csv;
};

std::unique_ptr<Outputs> RunWithOutputs(const BoardPlan& plan, std::vector<std::string> arguments) {
  auto run = std::make_unique<Outputs>();
  qb::board::WriteBoard(plan, run->dir / "board");
  EXPECT_TRUE(std::filesystem::create_directory(run->dir / "work"));
  run->result = qb::testing::RunQuellbrand(arguments, run->dir / "work", {"RA=" + run->dir / "board"});
  const auto read = [&](const std::string& name) {
    const std::string path = run->dir / "work/" + name;
    return qb::testing::FileExists(path) ? qb::board::ReadFile(path) : std::string();
  };
  run->list = read("VESTORN.LST");
  run->json = read("out.json");
  run->csv = read("out.csv");
  return run;
}

TEST(MachineLists, JsonAndCsvAgreeWithTheTextList) {
  const auto run = RunWithOutputs(MixedBoard(), {"--json=out.json", "--csv", "out.csv"});
  ASSERT_EQ(run->result.exit_status, 0) << run->result.standard_error;
  EXPECT_EQ(run->result.standard_output, "");

  ParsedList text;
  ASSERT_EQ(qb::testing::ParseList(run->list, text), "") << run->list;
  ASSERT_TRUE(text.has_footer);
  const Json json = Json::parse(run->json);
  const std::vector<std::vector<std::string>> csv = ParseCsv(run->csv);

  EXPECT_EQ(json["program"], "quellbrand");
  EXPECT_EQ(json["version"], "2.0.0");
  EXPECT_EQ(json["complete"], true);
  EXPECT_EQ(json["end"], "normal");
  EXPECT_EQ(json["exit_status"], 0);
  EXPECT_EQ(json["ignore_extensions"], false);
  EXPECT_EQ(json["ignore_case"], false);
  EXPECT_EQ(json["single_area"], 0);
  EXPECT_EQ(json["skipped"], Json::array());
  ASSERT_EQ(json["areas"].size(), 45u);
  EXPECT_EQ(json["areas"][2], Json::parse(R"({"number":3,"name":"Odd, \"quoted\" \u263A name"})"));
  EXPECT_EQ(json["areas"][44], Json::parse(R"({"number":45,"name":"Area 45"})"));

  const Json& duplicates = json["duplicates"];
  ASSERT_EQ(duplicates.size(), text.lines.size());
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv[0], (std::vector<std::string>{"name", "area", "area_name", "first_area"}));
  std::size_t row = 1;
  long long fields = 0;
  bool saw_full_line = false;
  for (std::size_t k = 0; k < text.lines.size(); ++k) {
    const qb::testing::ListLine& line = text.lines[k];
    const std::string name = Glyphs(qb::testing::LineName(line));
    SCOPED_TRACE(name);
    EXPECT_EQ(duplicates[k]["name"], name);
    EXPECT_EQ(duplicates[k]["first_area"], line.first_area);
    // other_areas is the text line's; matches its share of the tally, also
    // those the full line has no room for; partners each area once, in the
    // order of its first match, with every match counted.
    const std::vector<std::uint32_t> others = duplicates[k]["other_areas"];
    EXPECT_EQ(others, line.others);
    const long long matches = duplicates[k]["matches"];
    fields += matches;
    ASSERT_GE(matches, static_cast<long long>(others.size()));
    if (matches > static_cast<long long>(others.size())) {
      saw_full_line = true;
      EXPECT_GT(line.text.size() + 6, 255u);
    }
    std::vector<std::uint32_t> first_seen;
    for (std::uint32_t area : others)
      if (std::find(first_seen.begin(), first_seen.end(), area) == first_seen.end())
        first_seen.push_back(area);
    std::vector<std::uint32_t> partner_areas;
    long long counted = 0;
    for (const Json& partner : duplicates[k]["partners"]) {
      partner_areas.push_back(partner["area"]);
      counted += partner["count"].get<long long>();
    }
    EXPECT_EQ(counted, matches);
    ASSERT_GE(partner_areas.size(), first_seen.size());
    EXPECT_TRUE(std::equal(first_seen.begin(), first_seen.end(), partner_areas.begin()));
    // The CSV: the first-area field, then each field of the text line.
    std::vector<std::uint32_t> areas = {line.first_area};
    areas.insert(areas.end(), line.others.begin(), line.others.end());
    for (std::uint32_t area : areas) {
      ASSERT_LT(row, csv.size());
      const std::string area_name = json["areas"][area - 1]["name"];
      EXPECT_EQ(csv[row], (std::vector<std::string>{name, std::to_string(area), area_name,
                                                    std::to_string(line.first_area)}));
      ++row;
    }
  }
  EXPECT_EQ(row, csv.size());
  EXPECT_TRUE(saw_full_line);
  EXPECT_EQ(fields, text.tally);
  EXPECT_EQ(json["tally"], text.tally);

  // The lines this board must give, the long one with every match in order.
  Json shared = Json::array();
  for (std::uint32_t area = 2; area <= 45; ++area) shared.push_back({{"area", area}, {"count", 2}});
  EXPECT_EQ(duplicates[0]["name"], "SHARED.ZIP");
  EXPECT_EQ(duplicates[0]["partners"], shared);
  EXPECT_EQ(duplicates[0]["matches"], 88);
  EXPECT_NE(run->csv.find("\n\"A,B.ZIP\",2,Area 2,2\n\"A,B.ZIP\",3,\"Odd, \"\"quoted\"\" \u263A name\",2\n"),
            std::string::npos)
      << run->csv;
  EXPECT_NE(run->csv.find("\nX\u266AY.ZIP,2,Area 2,2\n"), std::string::npos) << run->csv;
  EXPECT_NE(run->csv.find("\n\"Q\"\"T.ZIP\",3,"), std::string::npos) << run->csv;
  EXPECT_NE(run->json.find("\"name\":\"\u00FCBER.ZIP\""), std::string::npos);
  EXPECT_NE(run->json.find("\"name\":\"GRO\u00DF.TXT\""), std::string::npos);
}

// On standard output the JSON is the same document; the report line of a
// failure goes to standard error then.
TEST(MachineLists, JsonOnStandardOutput) {
  const auto file = RunWithOutputs(MixedBoard(), {"--json=out.json", "/S3", "/NOEXT"});
  const auto piped = RunWithOutputs(MixedBoard(), {"/S3", "--json", "-", "/NOEXT"});
  ASSERT_EQ(piped->result.exit_status, 0) << piped->result.standard_error;
  EXPECT_EQ(piped->result.standard_output, file->json);
  EXPECT_EQ(piped->list, file->list);
  EXPECT_EQ(Json::parse(piped->result.standard_output)["single_area"], 3);
  EXPECT_EQ(Json::parse(piped->result.standard_output)["ignore_extensions"], true);

  const auto csv = RunWithOutputs(MixedBoard(), {"--csv=-"});
  EXPECT_EQ(csv->result.standard_output.rfind("name,area,area_name,first_area\nSHARED.ZIP,1,Area 1,1\n", 0),
            0u);

  const auto failed = RunWithOutputs(MixedBoard(), {"--json=-", "/S46"});
  EXPECT_EQ(failed->result.exit_status, 100);
  EXPECT_EQ(failed->result.standard_error.rfind("Runtime error 100 at reading ", 0), 0u)
      << failed->result.standard_error;
  const Json json = Json::parse(failed->result.standard_output);
  EXPECT_EQ(json["complete"], false);
  EXPECT_EQ(json["end"], "failure");
  EXPECT_EQ(json["exit_status"], 100);
  EXPECT_EQ(json["areas"].size(), 45u);
  EXPECT_EQ(json["duplicates"], Json::array());
}

// Where the run stops early or passes over an area, the JSON says so.
TEST(MachineLists, JsonTellsHowTheRunEnded) {
  BoardPlan skipped = MixedBoard();
  skipped.areas[0].index.missing = true;  // the first area's own index: skipped
  const auto run = RunWithOutputs(skipped, {"--json=out.json"});
  // A finished list, but the run skipped an area: status 1.
  EXPECT_EQ(run->result.exit_status, 1);
  Json json = Json::parse(run->json);
  EXPECT_EQ(json["complete"], true);
  EXPECT_EQ(json["end"], "normal");
  EXPECT_EQ(json["exit_status"], 1);
  EXPECT_EQ(json["skipped"], Json::array({{{"number", 1}, {"path", run->dir / "board/Idx/FDB1.Idx"}}}));
  EXPECT_EQ(json["duplicates"][0]["first_area"], 2);

  BoardPlan partner = MixedBoard();
  partner.areas[5].index.missing = true;  // a partner's index: the run ends
  const auto ended = RunWithOutputs(partner, {"--json=out.json", "--csv=out.csv"});
  EXPECT_EQ(ended->result.exit_status, 1);
  json = Json::parse(ended->json);
  EXPECT_EQ(json["complete"], false);
  EXPECT_EQ(json["end"], "cannot-open");
  EXPECT_EQ(json["exit_status"], 1);
  EXPECT_EQ(json["skipped"], Json::array());
  // The matches recorded before the end: area 1 with areas 2 to 5.
  EXPECT_EQ(json["duplicates"][0]["other_areas"], Json::parse("[2,2,3,3,4,4,5,5]"));
  EXPECT_EQ(json["duplicates"][0]["partners"],
            Json::parse(R"([{"area":2,"count":2},{"area":3,"count":2},{"area":4,"count":2},)"
                        R"({"area":5,"count":2}])"));
  EXPECT_EQ(ParseCsv(ended->csv).size(), 1u + 9 + 4);

  // No CONFIG.RA: no list, and no JSON either.
  BoardPlan no_config = MixedBoard();
  no_config.config.missing = true;
  const auto none = RunWithOutputs(no_config, {"--json=out.json", "--csv=-"});
  EXPECT_EQ(none->result.exit_status, 1);
  EXPECT_EQ(none->json, "");
  EXPECT_EQ(none->result.standard_output, "");
}

}  // namespace

namespace {

// Two areas that hold one name 20,000 times each: 400,000,000 matches on one
// text line, and a JSON that stays the size of the board.
TEST(MachineLists, JsonIsBoundedByTheBoardNotTheMatches) {
  BoardPlan twins;
  twins.areas = {Area("ONE", std::vector<std::string>(20'000, "TWIN.ZIP")),
                 Area("TWO", std::vector<std::string>(20'000, "TWIN.ZIP"))};
  const auto run = RunWithOutputs(twins, {"--json=out.json", "--csv=out.csv"});
  ASSERT_EQ(run->result.exit_status, 0) << run->result.standard_error;
  EXPECT_LT(run->json.size(), 1u << 20);
  const Json json = Json::parse(run->json);
  ASSERT_EQ(json["duplicates"].size(), 1u);
  const Json& twin = json["duplicates"][0];
  EXPECT_EQ(twin["matches"], 400'000'000);
  EXPECT_EQ(twin["partners"], Json::parse(R"([{"area":2,"count":400000000}])"));
  EXPECT_EQ(twin["other_areas"].size(), 39u);  // as many fields as the text line holds
  EXPECT_EQ(json["tally"], 400'000'000);
  EXPECT_EQ(ParseCsv(run->csv).size(), 1u + 1 + 39);
}

// Names that differ in one byte, for every byte, stay different in the JSON
// and the CSV (the text list writes CR, LF and Ctrl-Z as '?').
TEST(MachineLists, EveryByteOfANameReadsAsACharacterOfItsOwn) {
  std::vector<std::string> names;
  for (int byte = 0; byte < 256; ++byte) names.push_back("N" + std::string(1, static_cast<char>(byte)));
  BoardPlan plan;
  plan.areas = {Area("ONE", names), Area("TWO", names)};
  const auto run = RunWithOutputs(plan, {"--json=out.json", "--csv=out.csv"});
  ASSERT_EQ(run->result.exit_status, 0) << run->result.standard_error;
  const Json json = Json::parse(run->json);
  std::set<std::string> from_json;
  for (const Json& duplicate : json["duplicates"]) from_json.insert(duplicate["name"].get<std::string>());
  EXPECT_EQ(from_json.size(), 256u);
  const auto csv = ParseCsv(run->csv);
  std::set<std::string> from_csv;
  for (std::size_t row = 1; row < csv.size(); ++row) from_csv.insert(csv[row][0]);
  EXPECT_EQ(from_csv, from_json);
  for (const char* name : {"N\u2400", "N\u266A", "N\u25D9", "N\u2192", "N?", "N ", "N\u00A0", "N\u2302"})
    EXPECT_EQ(from_json.count(name), 1u) << name;
}

}  // namespace
