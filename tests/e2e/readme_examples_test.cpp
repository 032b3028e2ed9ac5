// The examples of the README and the manual page, run: each shown output is
// taken from the document as it stands and compared with what the program
// prints or writes for the example's board, so that the documents stay true.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "platform/native_path.h"
#include "process.h"

namespace {

using qb::board::Area;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::testing::ProcessResult;
using qb::testing::RunQuellbrand;

std::string Document(const std::string& name) {
  return qb::board::ReadFile(std::string(QUELLBRAND_SOURCE_DIR) + "/" + name);
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The text of `document` from the line `heading` to the next heading of the
// same level.
std::string Section(const std::string& document, const std::string& heading) {
  const std::size_t start = document.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  const std::size_t end = document.find("\n" + heading.substr(0, heading.find(' ') + 1), start + 1);
  return document.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The `n`th fenced block (```) of `text`, from 0, with its last line end.
std::string FencedBlock(const std::string& text, int n) {
  std::size_t at = 0;
  for (int k = 0;; ++k) {
    const std::size_t open = text.find("```\n", at);
    if (open == std::string::npos) return {};
    const std::size_t close = text.find("\n```", open + 4);
    if (close == std::string::npos) return {};
    if (k == n) return text.substr(open + 4, close + 1 - (open + 4));
    at = close + 4;
  }
}

// The indented block (four blanks) that follows the first line holding
// `after`, without its indent.
std::string IndentedBlockAfter(const std::string& text, const std::string& after) {
  std::size_t at = text.find(after);
  if (at == std::string::npos) return {};
  at = text.find("\n\n", at);
  std::string block;
  while (at != std::string::npos && text.compare(at + 2, 4, "    ") == 0) {
    const std::size_t end = text.find('\n', at + 2);
    block += text.substr(at + 6, end - (at + 6)) + "\n";
    at = text.compare(end, 5, "\n    ") == 0 ? end - 1 : std::string::npos;
  }
  return block;
}

struct ReadmeBoard {
  TempDir dir;
  std::string readme = Document("README.md");
  ReadmeBoard() {
    const std::string description =
        IndentedBlockAfter(Section(readme, "## Trying it out"), "comes from this description:");
    EXPECT_NE(description.find("area 12 Games"), std::string::npos) << description;
    qb::board::WriteBoard(qb::board::ParseBoardDescription(description), dir / "board");
  }
  ProcessResult Run(const std::vector<std::string>& arguments) const {
    return RunQuellbrand(arguments, dir.Path(), {"RA=" + dir / "board"});
  }
};

// The list, the JSON and the CSV of "Trying it out"'s board, as "The duplicate
// list" and "The JSON and CSV lists" show them, and the manual page's
// --summary line for it.
TEST(ReadmeExamples, TheExampleBoardGivesTheListsShown) {
  ReadmeBoard board;
  const ProcessResult run = board.Run({"--json=list.json", "--csv=list.csv", "--summary"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");

  const std::string shown_list = FencedBlock(Section(board.readme, "## The duplicate list"), 0);
  ASSERT_NE(shown_list, "");
  EXPECT_EQ(WithoutCarriageReturns(qb::board::ReadFile(board.dir / "VESTORN.LST")), shown_list);

  const std::string machine_lists = Section(board.readme, "## The JSON and CSV lists");
  EXPECT_EQ(qb::board::ReadFile(board.dir / "list.json"), FencedBlock(machine_lists, 0));
  EXPECT_EQ(qb::board::ReadFile(board.dir / "list.csv"), FencedBlock(machine_lists, 1));

  // The man page shows the line broken in two, with roff's escaped hyphens.
  const std::string page = Document("docs/quellbrand.1");
  const std::size_t option = page.find(".B \\-\\-summary\n");
  ASSERT_NE(option, std::string::npos);
  const std::size_t example = page.find(".EX\n", option);
  std::string shown_summary = page.substr(example + 4, page.find(".EE\n", example) - (example + 4));
  std::replace(shown_summary.begin(), shown_summary.end(), '\n', ' ');
  shown_summary.back() = '\n';
  EXPECT_EQ(run.standard_output, shown_summary);
}

// "The nightly run"'s morning mail, from a board that has what the mail says:
// 12 areas, 2,318 index entries, 7 duplicates on 5 lines, GAME.ZIP (areas 3
// and 7) and TOOLS.ARJ (4 and 12) new since the night before, OLD.ZIP gone.
TEST(ReadmeExamples, TheNightlyMailIsWhatSuchABoardGives) {
  ReadmeBoard board;
  const auto night = [&](bool tonight) {
    std::vector<std::vector<std::string>> names(12);
    for (const auto& [name, areas] :
         std::vector<std::pair<std::string, std::vector<int>>>{{"A.ZIP", {1, 2, 5}},
                                                               {"B.ZIP", {1, 6}},
                                                               {"C.ZIP", {2, 8, 9}},
                                                               {"GAME.ZIP", {3, 7}},
                                                               {"TOOLS.ARJ", {4, 12}},
                                                               {"OLD.ZIP", {10, 11}}}) {
      if ((name == "OLD.ZIP" && tonight) || ((name == "GAME.ZIP" || name == "TOOLS.ARJ") && !tonight))
        continue;
      for (int area : areas) names[area - 1].push_back(name);
    }
    std::size_t entries = 0;
    for (const auto& area : names) entries += area.size();
    for (std::size_t k = 0; entries < 2318; ++k, ++entries)
      names[k % 12].push_back("F" + std::to_string(k) + ".ZIP");
    BoardPlan plan;
    for (std::size_t k = 0; k < 12; ++k)
      plan.areas.push_back(Area("Area " + std::to_string(k + 1), names[k]));
    qb::board::WriteBoard(plan, board.dir / "board");
  };
  night(false);
  ASSERT_EQ(board.Run({"--json=nightly.json"}).exit_status, 0);
  night(true);
  const ProcessResult run = board.Run({"--summary", "--since=nightly.json", "--json=nightly.json"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string mail =
      IndentedBlockAfter(Section(board.readme, "## Running it on a board"), "The mail then");
  ASSERT_NE(mail, "");
  EXPECT_EQ(run.standard_output, mail);
}

// The command line's examples whose output the README shows.
TEST(ReadmeExamples, CommandLineExamplesPrintWhatIsShown) {
  ReadmeBoard board;
  const ProcessResult unknown = board.Run({"--frobnicate"});
  EXPECT_EQ(unknown.exit_status, 2);
  const std::string refused = IndentedBlockAfter(board.readme, "ends the\nrun at once in the GNU manner");
  ASSERT_EQ(refused.rfind("$ quellbrand --frobnicate\n", 0), 0u) << refused;
  EXPECT_EQ(unknown.standard_error, refused.substr(refused.find('\n') + 1));

  const ProcessResult version = board.Run({"--version"});
  EXPECT_EQ(version.standard_output.substr(0, version.standard_output.find('\n')), "quellbrand 2.0.0");
  EXPECT_NE(board.readme.find("prints `quellbrand 2.0.0` and the licence"), std::string::npos);

  if (qb::kDosPathsAreNative) return;  // a drive that nothing maps is the system's own
  const std::string hint =
      IndentedBlockAfter(board.readme, "Quellbrand says on\nstandard error what is missing");
  ASSERT_NE(hint, "");
  const ProcessResult unmapped = RunQuellbrand({}, board.dir.Path(), {"RA=C:\\RA"});
  EXPECT_EQ(unmapped.standard_error, "Cannot Open C:/RA/CONFIG.RA\n" + hint);
}

}  // namespace
