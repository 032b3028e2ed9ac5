// The sysop's nightly run end to end: drive letters mapped by --drive,
// --dosbox-conf and the variables, the hint at a drive that nothing maps,
// the --summary line and what --since finds changed since an earlier list,
// only ever between two lists that are whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "list_lines.h"
#include "platform/native_path.h"
#include "process.h"

namespace {

using Json = nlohmann::json;
using qb::board::Area;
using qb::board::BoardPlan;
using qb::board::TempDir;
using qb::testing::Line;
using qb::testing::ListOf;
using qb::testing::ProcessResult;
using qb::testing::RunQuellbrand;

std::string Hint(char drive) {
  const std::string d(1, drive);
  return "quellbrand: drive " + d + ": is not mapped; use --drive=" + d +
         "=DIR, --dosbox-conf=FILE or QUELLBRAND_DRIVE_" + d + "\n";
}

// A board copied from a DOS machine: drive C: is <dir>/c, RA is C:\RA and
// the file-database path C:\RA\FILES. The program runs in <dir>/work.
struct DosBoard {
  TempDir dir;
  explicit DosBoard(const std::string& database = "C:\\RA\\FILES") {
    BoardPlan plan;
    plan.file_database_path = database;
    plan.areas = {Area("Uploads", {"FOO.ZIP", "A.TXT"}), Area("Games", {"FOO.ZIP"}), Area("Misc", {"B.TXT"})};
    // The writer drops the unmapped drive and puts the indexes below the board.
    qb::board::WriteBoard(plan, dir / "c");
    std::filesystem::create_directories(dir / "c/RA");
    for (const char* name : {"CONFIG.RA", "FILES.RA"})
      std::filesystem::rename(dir / ("c/" + std::string(name)), dir / ("c/RA/" + std::string(name)));
    std::filesystem::create_directories(dir / "work");
    std::filesystem::create_directories(dir / "wrong");
  }
  ProcessResult Run(const std::vector<std::string>& arguments, std::vector<std::string> environment) const {
    environment.push_back("RA=C:\\RA");
    return RunQuellbrand(arguments, dir / "work", environment);
  }
};

TEST(NightlyRun, DrivesMapByOptionThenFileThenVariable) {
  if (qb::kDosPathsAreNative) GTEST_SKIP() << "drive letters are the system's own";
  DosBoard board;
  const std::string c = board.dir / "c";
  const std::string wrong = board.dir / "wrong";
  qb::board::WriteFile(board.dir / "emu/right.conf", "[autoexec]\nmount c ../c\n");
  qb::board::WriteFile(board.dir / "emu/wrong.conf", "[autoexec]\r\n@MOUNT C \"" + wrong + "\" -t dir\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  } cases[] = {
      {{}, {"QUELLBRAND_DRIVE_C=" + c}},
      {{"--drive=c=" + c}, {}},
      {{"--drive", "C=" + c}, {"QUELLBRAND_DRIVE_C=" + wrong}},
      {{"--dosbox-conf=../emu/right.conf"}, {"QUELLBRAND_DRIVE_C=" + wrong}},
      {{"--dosbox-conf=../emu/wrong.conf", "--drive=C=" + c}, {}},
      {{"--drive=C=" + c, "--dosbox-conf", "../emu/wrong.conf"}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.arguments.empty() ? k.environment.front() : k.arguments.front());
    const ProcessResult result = board.Run(k.arguments, k.environment);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(qb::board::ReadFile(board.dir / "work/VESTORN.LST"), ListOf({Line("FOO.ZIP", {1, 2})}, 1));
  }
}

// The "Cannot Open " lines stay as they are; after them, one hint for each
// drive that a failed path began with and that nothing mapped.
TEST(NightlyRun, HintsOnceAtEachDriveThatNothingMaps) {
  if (qb::kDosPathsAreNative) GTEST_SKIP() << "drive letters are the system's own";
  const struct {
    const char* database;
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {"C:\\RA\\FILES", {}, "Cannot Open C:/RA/CONFIG.RA\n" + Hint('C')},
      {"C:\\RA\\FILES", {"--drive=D=/nowhere"}, "Cannot Open C:/RA/CONFIG.RA\n" + Hint('C')},
      // Each area's own index is skipped, and the walk goes on.
      {"d:\\FILES",
       {"--drive=C=@"},
       "Cannot Open d:/FILES/Idx/FDB1.Idx\nCannot Open d:/FILES/Idx/FDB2.Idx\nCannot Open "
       "d:/FILES/Idx/FDB3.Idx\n" +
           Hint('D')},
      // A drive that is mapped but holds no such file gets no hint.
      {"D:\\FILES",
       {"--drive=C=@", "--drive=D=/nowhere", "/S2"},
       "Cannot Open /nowhere/FILES/Idx/FDB2.Idx\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.database);
    DosBoard board(k.database);
    std::vector<std::string> arguments;
    for (const std::string& argument : k.arguments)
      arguments.push_back(argument == "--drive=C=@" ? "--drive=C=" + board.dir / "c" : argument);
    const ProcessResult result = board.Run(arguments, {});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error, k.errors);
  }
}

struct WorkRun {
  TempDir dir;
  ProcessResult Run(const BoardPlan& plan, const std::vector<std::string>& arguments) {
    std::filesystem::remove_all(dir / "board");
    qb::board::WriteBoard(plan, dir / "board");
    return RunQuellbrand(arguments, dir.Path(), {"RA=" + dir / "board"});
  }
  std::string Read(const std::string& name) const { return qb::board::ReadFile(dir / name); }
};

// `text` with each "@N" (N a digit) made the path of area N's index in `run`'s
// board.
std::string WithIndexPaths(std::string text, const WorkRun& run) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    const std::string path = run.dir / ("board/Idx/FDB" + text.substr(at + 1, 1) + ".Idx");
    text.replace(at, 2, path);
    at += path.size();
  }
  return text;
}

BoardPlan Board(std::vector<qb::board::AreaPlan> areas) {
  BoardPlan plan;
  plan.areas = std::move(areas);
  return plan;
}

// With a missing index in area `missing` (0: none).
BoardPlan Missing(BoardPlan plan, std::size_t missing) {
  plan.areas[missing - 1].index.missing = true;
  return plan;
}

TEST(NightlyRun, SummaryGivesTheNumbersOfTheRun) {
  const BoardPlan three = Board({Area("Uploads", {"FOO.ZIP", "A.TXT", ""}),
                                 Area("Games", {"FOO.ZIP", "A.TXT"}), Area("Misc", {"FOO.ZIP"})});
  const struct {
    BoardPlan plan;
    std::vector<std::string> arguments;
    int status;
    std::string summary;
  } cases[] = {
      {three,
       {"--summary"},
       0,
       "quellbrand: 3 duplicates, 2 names listed, 3 areas in use, 3 scanned, 0 skipped, 6 index entries "
       "read; "
       "finished, exit status 0\n"},
      {three,
       {"--summary", "/S2"},
       0,
       "quellbrand: 3 duplicates, 2 names listed, 3 areas in use, 1 scanned, 0 skipped, 6 index entries "
       "read; "
       "finished, exit status 0\n"},
      // The first area's own index is missing: it is skipped, and no later area pairs with it.
      {Missing(three, 1),
       {"--summary", "--no-screen"},
       1,
       "quellbrand: 1 duplicate, 1 name listed, 3 areas in use, 2 scanned, 1 skipped, 3 index entries "
       "read; "
       "finished, exit status 1\n"
       "area 1 not read: @1: No such file or directory\n"},
      // A partner's index is missing: the run stops at it.
      {Missing(Board({Area("Uploads", {"FOO.ZIP", "A.TXT"}), Area("Games", {"FOO.ZIP", "A.TXT"}),
                      Area("Gone", {"FOO.ZIP"}), qb::board::UnusedArea(), Area("Misc", {"FOO.ZIP"})}),
               3),
       {"--summary"},
       1,
       "quellbrand: 2 duplicates, 2 names listed, 4 areas in use, 4 to scan, 0 skipped, 5 index entries "
       "read; "
       "stopped at a file it cannot open, exit status 1\n"
       "area 3 not read: @3: No such file or directory\n"},
      // No list is written when CONFIG.RA cannot be opened, and no summary either.
      {[] {
         BoardPlan plan = Board({Area("Uploads", {"FOO.ZIP"})});
         plan.config.missing = true;
         return plan;
       }(),
       {"--summary"},
       1,
       ""},
      {three, {"--summary", "--json=-"}, 0, ""},  // the summary goes to standard error
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.summary);
    WorkRun run;
    const ProcessResult result = run.Run(k.plan, k.arguments);
    EXPECT_EQ(result.exit_status, k.status);
    if (k.arguments.back() == "--json=-") {
      EXPECT_EQ(Json::parse(result.standard_output)["tally"], 3);
      EXPECT_EQ(result.standard_error, cases[0].summary);
    } else {
      EXPECT_EQ(result.standard_output, WithIndexPaths(k.summary, run));
    }
  }
}

// Yesterday's JSON read back: names new, gone, unchanged and moved to another
// first area; the summary's lines and the JSON's marks agree.
TEST(NightlyRun, SinceTellsWhatIsNewAndWhatIsGone) {
  WorkRun run;
  const ProcessResult first =
      run.Run(Board({Area("One", {"KEEP.ZIP", "GONE.ZIP", "MOVED.ZIP"}),
                     Area("Two", {"KEEP.ZIP", "GONE.ZIP"}), Area("Three", {"MOVED.ZIP"})}),
              {"--json=nightly.json"});
  ASSERT_EQ(first.exit_status, 0) << first.standard_error;

  const ProcessResult second = run.Run(
      Board({Area("One", {"KEEP.ZIP", "NEW\x01.ZIP"}), Area("Two", {"KEEP.ZIP", "MOVED.ZIP", "NEW.ZIP"}),
             Area("Three", {"MOVED.ZIP", "NEW.ZIP", "NEW\x01.ZIP"})}),
      {"--since=nightly.json", "--json=nightly.json", "--summary"});
  ASSERT_EQ(second.exit_status, 0) << second.standard_error;
  EXPECT_EQ(
      second.standard_output,
      "quellbrand: 4 duplicates, 4 names listed, 3 areas in use, 3 scanned, 0 skipped, 8 index entries read, "
      "2 new, 1 gone; finished, exit status 0\n"
      "new NEW\u263A.ZIP 1 3\n"
      "new NEW.ZIP 2 3\n"
      "gone GONE.ZIP\n");
  const Json json = Json::parse(run.Read("nightly.json"));
  std::vector<std::pair<std::string, bool>> marks;
  for (const Json& duplicate : json["duplicates"]) marks.emplace_back(duplicate["name"], duplicate["new"]);
  EXPECT_EQ(marks,
            (std::vector<std::pair<std::string, bool>>{
                {"KEEP.ZIP", false}, {"NEW\u263A.ZIP", true}, {"MOVED.ZIP", false}, {"NEW.ZIP", true}}));
  EXPECT_EQ(json["gone"], Json::array({"GONE.ZIP"}));

  // Tonight's document, with its own marks, serves as the next night's.
  const ProcessResult third = run.Run(Board({Area("One", {"KEEP.ZIP"}), Area("Two", {"KEEP.ZIP"})}),
                                      {"--since", "nightly.json", "--summary", "--no-screen"});
  EXPECT_EQ(third.exit_status, 0);
  EXPECT_EQ(
      third.standard_output,
      "quellbrand: 1 duplicate, 1 name listed, 2 areas in use, 2 scanned, 0 skipped, 2 index entries read, "
      "0 new, 3 gone; finished, exit status 0\n"
      "gone NEW\u263A.ZIP\ngone MOVED.ZIP\ngone NEW.ZIP\n");
}

TEST(NightlyRun, SinceThatIsNoListEndsBeforeAnythingIsWritten) {
  const struct {
    const char* document;  // null: a directory (a missing file is the first night)
    const char* reason;
  } cases[] = {
      {nullptr, "--since: cannot read 'old.json': Is a directory\n"},
      {"earlier list", "--since: 'old.json' is no JSON list of quellbrand: parse error at line 1, column 1"},
      {"{\"program\":\"quellbrand\"}",
       "--since: 'old.json' is no JSON list of quellbrand: no \"duplicates\" array\n"},
      // The parser's words may quote the file's bytes; they are shown as escapes.
      {"{\"program\":\"quellbrand\",\"duplicates\":[{\"name\":\"A\xFF\"}]}",
       "--since: 'old.json' is no JSON list of quellbrand: parse error at line 1, column 49: syntax error "
       "while "
       "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"A\\xFF'\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.reason);
    WorkRun run;
    qb::board::WriteFile(run.dir / "VESTORN.LST", "earlier list");
    if (k.document != nullptr)
      qb::board::WriteFile(run.dir / "old.json", k.document);
    else
      std::filesystem::create_directory(run.dir / "old.json");
    const ProcessResult result =
        run.Run(Board({Area("One", {"A.ZIP"}), Area("Two", {"A.ZIP"})}), {"--summary", "--since=old.json"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.standard_error.rfind(std::string("quellbrand: ") + k.reason, 0), 0u)
        << result.standard_error;
    EXPECT_EQ(run.Read("VESTORN.LST"), "earlier list");
  }
}

// The earlier list there or not, whole or not, and tonight's whole or not:
// new and gone only between two whole lists; otherwise one line says why,
// and a list that is not whole carries the earlier names on as its baseline.
TEST(NightlyRun, SinceComparesOnlyTwoWholeLists) {
  const auto board = [](std::vector<std::string> names, bool whole) {
    std::vector<qb::board::AreaPlan> areas = {Area("One", names), Area("Two", names)};
    // A partner whose index is missing: the run stops at it.
    if (!whole) {
      areas.push_back(Area("Gone", {"X.ZIP"}));
      areas.back().index.missing = true;
    }
    return Board(areas);
  };
  const std::string head_whole =
      "quellbrand: 2 duplicates, 2 names listed, 2 areas in use, 2 scanned, 0 skipped, 4 index entries read";
  const std::string head_stopped =
      "quellbrand: 2 duplicates, 2 names listed, 3 areas in use, 3 to scan, 0 skipped, 4 index entries read";
  const std::string finished = "; finished, exit status 0\n";
  const std::string stopped =
      "; stopped at a file it cannot open, exit status 1\narea 3 not read: @3: No such file or directory\n";
  const std::string none = "quellbrand: no comparison with 'old.json': ";
  enum Old { kWhole, kStopped, kMissing };
  const struct {
    Old old;
    bool tonight_whole;
    std::string printed;
    bool marks;     // "new" and "gone" in the JSON
    bool baseline;  // the earlier names carried on
  } cases[] = {
      {kWhole, true, head_whole + ", 1 new, 1 gone" + finished + "new NEW.ZIP 1 2\ngone GONE.ZIP\n", true,
       false},
      {kWhole, false, head_stopped + stopped + none + "this run did not finish\n", false, true},
      {kStopped, true, head_whole + finished + none + "its run did not finish\n", false, false},
      {kStopped, false, head_stopped + stopped + none + "its run did not finish\n", false, false},
      {kMissing, true, head_whole + finished + none + "there is none yet, the first night\n", false, false},
      {kMissing, false, head_stopped + stopped + none + "there is none yet, the first night\n", false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.printed);
    WorkRun run;
    if (k.old != kMissing) {
      const ProcessResult old =
          run.Run(board({"KEEP.ZIP", "GONE.ZIP"}, k.old == kWhole), {"--json=old.json"});
      ASSERT_EQ(old.exit_status, k.old == kWhole ? 0 : 1);
    }
    const BoardPlan tonight = board({"KEEP.ZIP", "NEW.ZIP"}, k.tonight_whole);
    const ProcessResult result = run.Run(tonight, {"--summary", "--since=old.json", "--json=tonight.json"});
    EXPECT_EQ(result.exit_status, k.tonight_whole ? 0 : 1);
    EXPECT_EQ(result.standard_output, WithIndexPaths(k.printed, run));
    const Json json = Json::parse(run.Read("tonight.json"));
    EXPECT_EQ(json.contains("gone"), k.marks);
    for (const Json& duplicate : json["duplicates"]) EXPECT_EQ(duplicate.contains("new"), k.marks);
    if (k.marks) {
      EXPECT_EQ(json["gone"], Json::array({"GONE.ZIP"}));
    }
    EXPECT_EQ(json.contains("baseline"), k.baseline);
    if (k.baseline) {
      EXPECT_EQ(json["baseline"], Json::array({"KEEP.ZIP", "GONE.ZIP"}));
    }

    // The first night's outputs are those of a run without --since, and so is
    // its exit status; with --json alone the one line is all it prints.
    if (k.old == kMissing) {
      const std::string list = run.Read("VESTORN.LST");
      const std::string document = run.Read("tonight.json");
      const ProcessResult plain = run.Run(tonight, {"--json=tonight.json"});
      EXPECT_EQ(plain.exit_status, result.exit_status);
      EXPECT_EQ(run.Read("VESTORN.LST"), list);
      EXPECT_EQ(run.Read("tonight.json"), document);
      const ProcessResult quiet = run.Run(tonight, {"--since=old.json", "--json=tonight.json"});
      EXPECT_EQ(quiet.standard_output, none + "there is none yet, the first night\n");
      EXPECT_EQ(run.Read("tonight.json"), document);
    }
  }
}

// The README's one-file form, --since and --json on the same file, night
// after night: a night whose list is not whole (its run stopped at an index,
// or skipped an area's own index) keeps the last whole list's names in the
// file, so the next whole night reports exactly what changed since that one.
TEST(NightlyRun, OneFileKeepsItsBaselineAcrossNightsThatAreNotWhole) {
  const std::vector<std::string> nightly = {"--summary", "--since=nightly.json", "--json=nightly.json"};
  const BoardPlan first =
      Board({Area("One", {"KEEP.ZIP", "GONE.ZIP"}), Area("Two", {"KEEP.ZIP", "GONE.ZIP"})});
  const BoardPlan last = Board({Area("One", {"KEEP.ZIP", "NEW.ZIP"}), Area("Two", {"KEEP.ZIP", "NEW.ZIP"})});
  // Between them, boards whose lists would report GONE.ZIP gone and then new again.
  const BoardPlan stops = Missing(Board({Area("One", {"KEEP.ZIP", "ODD.ZIP"}), Area("Gone", {"GONE.ZIP"}),
                                         Area("Two", {"KEEP.ZIP", "ODD.ZIP"})}),
                                  2);
  const BoardPlan skips = Missing(Board({Area("Gone", {"GONE.ZIP"}), Area("One", {"KEEP.ZIP", "ODD.ZIP"}),
                                         Area("Two", {"KEEP.ZIP", "ODD.ZIP"})}),
                                  1);
  const struct {
    const char* what;
    std::vector<BoardPlan> between;
  } cases[] = {
      {"a night that stopped", {stops}},
      {"a night that skipped an area", {skips}},
      {"both in turn", {stops, skips, stops}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    WorkRun run;
    const ProcessResult night = run.Run(first, nightly);
    ASSERT_EQ(night.exit_status, 0);
    EXPECT_NE(night.standard_output.find("the first night"), std::string::npos);
    const std::string first_document = run.Read("nightly.json");
    for (const BoardPlan& plan : k.between) {
      const ProcessResult between = run.Run(plan, nightly);
      EXPECT_EQ(between.exit_status, 1);
      EXPECT_EQ(between.standard_output.find("\nnew "), std::string::npos) << between.standard_output;
      EXPECT_EQ(between.standard_output.find("\ngone "), std::string::npos) << between.standard_output;
      EXPECT_EQ(Json::parse(run.Read("nightly.json"))["baseline"], Json::array({"KEEP.ZIP", "GONE.ZIP"}));
    }
    const ProcessResult third = run.Run(last, nightly);
    const std::string third_document = run.Read("nightly.json");

    // The same as comparing with the first night's list directly.
    qb::board::WriteFile(run.dir / "first.json", first_document);
    const ProcessResult direct = run.Run(last, {"--summary", "--since=first.json", "--json=direct.json"});
    EXPECT_EQ(third.exit_status, 0);
    EXPECT_EQ(third.standard_output, direct.standard_output);
    EXPECT_EQ(
        third.standard_output,
        "quellbrand: 2 duplicates, 2 names listed, 2 areas in use, 2 scanned, 0 skipped, 4 index entries "
        "read, 1 new, 1 gone; finished, exit status 0\nnew NEW.ZIP 1 2\ngone GONE.ZIP\n");
    EXPECT_EQ(third_document, run.Read("direct.json"));
  }
}

}  // namespace
