// Reading a record file as runs of whole records and the names in each run:
// the names the records' bytes hold, takes of the size asked for, and the
// read's failure kept rather than raised.
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "radata/record_file.h"
#include "radata/record_runs.h"
#include "radata/records.h"
#include "radata_fixture.h"

namespace qb::testing {
namespace {

using board::AreaRecordBytes;
using board::IndexRecordBytes;
using board::WriteFile;

using namespace std::string_view_literals;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A record of `size` bytes written out by hand: `field` (its length byte in
// octal, then the text) at `offset`, every other byte `fill`.
std::string HandRecord(std::size_t size, std::size_t offset, std::string_view field, char fill = '\0') {
  std::string record(size, fill);
  record.replace(offset, field.size(), field);
  return record;
}

// Each name as the record's length byte gives it, cut at the record's end
// when the byte claims more.
TEST(RecordNames, EachNameIsTheOneItsLengthByteGives) {
  struct Case {
    std::string record;
    std::string name;
  };
  const Case index_cases[] = {
      {HandRecord(kIndexRecordSize, 0, "\5A.ZIP"sv), "A.ZIP"},
      {HandRecord(kIndexRecordSize, 0, "\0"sv, 'x'), ""},
      {HandRecord(kIndexRecordSize, 0, "\50"sv, 'L'), std::string(40, 'L')},
      {HandRecord(kIndexRecordSize, 0, "\377"sv, 'M'), std::string(40, 'M')},
      {HandRecord(kIndexRecordSize, 0, "\1Z"sv, 'z'), "Z"},
  };
  const Case area_cases[] = {
      {HandRecord(kAreaRecordSize, 4, "\7UPLOADS"sv), "UPLOADS"},
      {HandRecord(kAreaRecordSize, 4, "\0"sv, 'x'), ""},
      {HandRecord(kAreaRecordSize, 4, "\310"sv, 'N'), std::string(163, 'N')},
      {HandRecord(kAreaRecordSize, 4, "\5GAMES"sv, 'g'), "GAMES"},
  };
  const auto names_of = [](const auto& cases, auto for_each_name) {
    std::string run;
    std::vector<std::string> expected, names;
    for (const Case& c : cases) {
      run += c.record;
      expected.push_back(c.name);
    }
    for_each_name(Bytes(run), [&](std::string_view name) { names.emplace_back(name); });
    EXPECT_EQ(names, expected);
  };
  names_of(index_cases, [](auto records, auto each) { ForEachIndexName(records, each); });
  names_of(area_cases, [](auto records, auto each) { ForEachAreaName(records, each); });
}

TEST(RecordNames, PutLengthPrefixedCutsTheTextButNotItsLengthByte) {
  std::vector<std::uint8_t> record(kIndexRecordSize, 0);
  PutLengthPrefixed(record, kIndexNameOffset, 45, std::string(45, 'X'));
  EXPECT_EQ(std::string(record.begin(), record.end()), "\55" + std::string(40, 'X'));
  std::vector<std::uint8_t> area(kAreaRecordSize, 0);
  PutLengthPrefixed(area, kAreaNameOffset, 3, "ONE");
  EXPECT_EQ(std::string(area.begin(), area.end()), HandRecord(kAreaRecordSize, 4, "\3ONE"sv));
}

using RecordRunsTest = RaDataTest;

// Over several buffer fills: every name once, in order, in takes of at most
// the records asked for, then the cut last record kept as the read's end.
TEST_F(RecordRunsTest, IndexRecordsComeInTakesOfAtMostTheRecordsAsked) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 3500; ++i) {
    expected.push_back("F" + std::to_string(i));
    bytes += IndexRecordBytes(expected.back());
  }
  WriteFile("FDB1.Idx", bytes + std::string(7, 'x'));
  for (const std::size_t most : {std::size_t{1000}, std::size_t{4096}}) {
    SCOPED_TRACE(most);
    RecordFile file = Open("FDB1.Idx", kIndexRecordSize);
    std::optional<RunEnd> read_end;
    std::vector<std::string> names;
    ReadIndexRecords(file, read_end, most, [&](std::span<const std::uint8_t> records) {
      EXPECT_EQ(records.size() % kIndexRecordSize, 0u);
      EXPECT_LE(records.size(), most * kIndexRecordSize);
      ForEachIndexName(records, [&](std::string_view name) { names.emplace_back(name); });
      return true;
    });
    EXPECT_EQ(names, expected);
    ASSERT_TRUE(read_end);
    EXPECT_EQ(read_end->report, "Runtime error 100 at reading FDB1.Idx.");
  }
}

TEST_F(RecordRunsTest, AStoppedReadTakesNoMoreAndKeepsNoEnd) {
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += AreaRecordBytes("AREA " + std::to_string(i));
  WriteFile("FILES.RA", bytes + "cut");
  RecordFile file = Open("FILES.RA", kAreaRecordSize);
  std::optional<RunEnd> read_end;
  int takes = 0;
  ReadAreaRecords(file, read_end, [&](std::span<const std::uint8_t>) { return ++takes < 1; });
  EXPECT_EQ(takes, 1);
  EXPECT_FALSE(read_end);
}

TEST_F(RecordRunsTest, AreaRecordPastTheEndFailsAsAShortRead) {
  WriteFile("FILES.RA", AreaRecordBytes("ONE"));
  RecordFile file = Open("FILES.RA", kAreaRecordSize);
  const RunEnd end = EndOf([&] { ReadAreaRecordAt(file, 3); });
  EXPECT_EQ(end.status, 100);
  EXPECT_EQ(end.report, "Runtime error 100 at reading FILES.RA.");
}

}  // namespace
}  // namespace qb::testing
