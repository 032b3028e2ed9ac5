// The JSON and CSV forms at the list's own moments, and their failures.
#include "dupelist/list_forms.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <string>

#include "dupelist/dupe_list.h"
#include "dupelist/earlier_names.h"
#include "faulty_file_ops.h"
#include "list_fixture.h"
#include "platform/run_end.h"
#include "platform/tasks.h"
#include "run/long_options.h"

namespace qb::testing {
namespace {

using Json = nlohmann::json;

// A list run that also writes out.json and out.csv beside the list.
struct MachineRun : ListRun {
  explicit MachineRun(FileOps& files = SystemFileOps()) : ListRun(files) {
    list.AfterWriteOut = WriteMachineLists;
    MachineLists& lists = list.Machine;
    lists.Json = {dir / "out.json", OutputFileForPath(dir / "out.json")};
    lists.Csv = {dir / "out.csv", OutputFileForPath(dir / "out.csv")};
    NoteArea(lists, 1, "One");
    NoteArea(lists, 2, "");
    NoteArea(lists, 3, "Three");
  }
  Json JsonOnDisk() const { return Json::parse(board::ReadFile(dir / "out.json")); }
  std::string CsvOnDisk() const { return board::ReadFile(dir / "out.csv"); }
};

TEST(MachineLists, FollowTheListAndTellTheEnd) {
  MachineRun run;
  WriteListHeader(run.list);
  Json json = run.JsonOnDisk();
  EXPECT_EQ(json["complete"], false);
  EXPECT_TRUE(json["end"].is_null());
  EXPECT_TRUE(json["exit_status"].is_null());
  EXPECT_EQ(json["duplicates"], Json::array());
  EXPECT_EQ(json["areas"], Json::parse(R"([{"number":1,"name":"One"},{"number":3,"name":"Three"}])"));
  EXPECT_EQ(run.CsvOnDisk(), "name,area,area_name,first_area\n");

  RecordDuplicate(run.list, "FOO.ZIP", 1, 3);
  RecordDuplicate(run.list, "FOO.ZIP", 1, 3);
  RecordDuplicate(run.list, "FOO.ZIP", 3, 1);  // listed under area 1: not counted
  WriteListOut(run.list);
  json = run.JsonOnDisk();
  EXPECT_EQ(json["duplicates"],
            Json::parse(R"([{"name":"FOO.ZIP","first_area":1,"other_areas":[3,3],"matches":2,)"
                        R"("partners":[{"area":3,"count":2}]}])"));
  EXPECT_EQ(json["tally"], 2);
  EXPECT_EQ(run.CsvOnDisk(),
            "name,area,area_name,first_area\nFOO.ZIP,1,One,1\nFOO.ZIP,3,Three,1\nFOO.ZIP,3,Three,1\n");

  // The footer's write-out leaves the last word to the end of the run.
  WriteListFooter(run.list);
  EXPECT_EQ(run.JsonOnDisk()["complete"], false);
  FinishMachineLists(run.list, RunEnd{EndKind::Normal, 0, {}});
  json = run.JsonOnDisk();
  EXPECT_EQ(json["complete"], true);
  EXPECT_EQ(json["end"], "normal");
  EXPECT_EQ(json["exit_status"], 0);
  EXPECT_FALSE(FileExists(run.dir / "out.json.$$$"));
  EXPECT_FALSE(FileExists(run.dir / "out.csv.$$$"));
}

// The text of a long list, its JSON and its CSV made in parts on a team's
// threads, a wave of parts being made while the last is written: the same
// bytes as one thread makes. Enough lines for several waves of four threads,
// names a CSV quotes and a JSON escapes, lines of several partners.
TEST(MachineLists, LongFormsMadeOnThreadsAreTheSameDocuments) {
  MachineRun alone, shared;
  TaskTeam team(4);
  for (MachineRun* run : {&alone, &shared}) {
    WriteListHeader(run->list);
    for (std::uint32_t k = 0; k < 70000; ++k) {
      const std::string name = (k % 5 == 0 ? "A,\"" : "N") + std::to_string(k) + ".ZIP";
      const std::uint32_t line = RecordMatches(run->list, name, 1, 3, 1 + k % 3);
      if (k % 4 == 0) RecordMatchesOnLine(run->list, line, 1000 + k % 7, 2);
    }
    run->list.Team = run == &shared ? &team : nullptr;
    WriteListFooter(run->list);
    FinishMachineLists(run->list, RunEnd{EndKind::Normal, 0, {}});
    run->list.Team = nullptr;
  }
  EXPECT_EQ(shared.OnDisk(), alone.OnDisk());
  EXPECT_EQ(board::ReadFile(shared.dir / "out.json"), board::ReadFile(alone.dir / "out.json"));
  EXPECT_EQ(shared.CsvOnDisk(), alone.CsvOnDisk());
}

TEST(MachineLists, EveryEarlyEndIsNamed) {
  const struct {
    EndKind kind;
    int status;
    const char* name;
  } cases[] = {
      {EndKind::Escape, 0, "escape"},     {EndKind::Break, 255, "break"},
      {EndKind::Signal, 143, "signal"},   {EndKind::CannotOpen, 1, "cannot-open"},
      {EndKind::Failure, 101, "failure"},
  };
  for (const auto& c : cases) {
    MachineRun run;
    WriteListHeader(run.list);
    FinishMachineLists(run.list, RunEnd{c.kind, c.status, {}});
    const Json json = run.JsonOnDisk();
    EXPECT_EQ(json["complete"], false) << c.name;
    EXPECT_EQ(json["end"], c.name);
    EXPECT_EQ(json["exit_status"], c.status) << c.name;
  }
}

// Before the list is created (CONFIG.RA missing) nothing is written at all.
TEST(MachineLists, NothingWithoutAList) {
  MachineRun run;
  FinishMachineLists(run.list, RunEnd{EndKind::CannotOpen, 1, {}});
  EXPECT_FALSE(FileExists(run.dir / "out.json"));
  EXPECT_FALSE(FileExists(run.dir / "out.csv"));
}

// A failed write ends the run with its report line and keeps the previous
// document; the end does not try it again.
TEST(MachineLists, FailedWriteKeepsThePreviousDocument) {
  FaultyFileOps files;
  MachineRun run(files);
  WriteListHeader(run.list);
  const std::string previous = board::ReadFile(run.dir / "out.json");
  RecordDuplicate(run.list, "FOO.ZIP", 1, 3);
  // The write-out opens the list's directory and temporary file, the CSV's
  // two, then the JSON's directory and its temporary file.
  files.FailNth(FileCall::Open, 6, EACCES);
  try {
    WriteListOut(run.list);
    ADD_FAILURE() << "the write-out did not fail";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.report, "Runtime error 005 at creating out.json.$$$.");
    EXPECT_EQ(end.status, 5);
  }
  EXPECT_EQ(board::ReadFile(run.dir / "out.json"), previous);
  EXPECT_FALSE(FileExists(run.dir / "out.json.$$$"));
  FinishMachineLists(run.list, RunEnd{EndKind::Failure, 5, {}});
  EXPECT_EQ(board::ReadFile(run.dir / "out.json"), previous);
  // The list and the CSV went out.
  EXPECT_EQ(run.OnDisk(), HeaderBytes() + DataBytes({"     FOO.ZIP     1     3"}));
  EXPECT_NE(run.CsvOnDisk().find("FOO.ZIP,3,Three,1"), std::string::npos);
}

// --since: every document of a run whose list is not whole, those written
// while the run goes on (all a SIGKILL leaves) included, carries the earlier
// names on as its "baseline" instead of "new" and "gone".
TEST(MachineLists, OnlyAWholeListIsComparedTheOthersKeepTheBaseline) {
  EarlierNames earlier;
  earlier.Add("GONE.ZIP");
  earlier.Add("FOO.ZIP");
  const Json baseline = Json::array({"GONE.ZIP", "FOO.ZIP"});
  const struct {
    EndKind kind;  // Normal with `skipped`: an area's own index did not open
    bool skipped;
    bool compared;
  } cases[] = {
      {EndKind::Normal, false, true},  {EndKind::Normal, true, false},   {EndKind::Escape, false, false},
      {EndKind::Signal, false, false}, {EndKind::Failure, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    MachineRun run;
    run.list.Machine.Earlier = &earlier;
    if (c.skipped) NoteSkippedArea(run.list.Machine, 2, "Idx/FDB2.Idx");
    WriteListHeader(run.list);
    RecordDuplicate(run.list, "FOO.ZIP", 1, 3);
    RecordDuplicate(run.list, "NEW.ZIP", 1, 3);
    WriteListOut(run.list);
    Json json = run.JsonOnDisk();
    EXPECT_EQ(json["baseline"], baseline);
    EXPECT_FALSE(json.contains("gone"));
    EXPECT_FALSE(json["duplicates"][0].contains("new"));

    FinishMachineLists(run.list, RunEnd{c.kind, 0, {}});
    json = run.JsonOnDisk();
    EXPECT_EQ(json.contains("baseline"), !c.compared);
    EXPECT_EQ(json.contains("gone"), c.compared);
    if (c.compared) {
      EXPECT_EQ(json["gone"], Json::array({"GONE.ZIP"}));
      EXPECT_EQ(json["duplicates"][0]["new"], false);
      EXPECT_EQ(json["duplicates"][1]["new"], true);
    } else {
      EXPECT_EQ(json["baseline"], baseline);
      EXPECT_FALSE(json["duplicates"][1].contains("new"));
    }
  }
}

}  // namespace
}  // namespace qb::testing
