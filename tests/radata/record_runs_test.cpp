// Reading a record file as runs of whole records and the names in each run:
// the same names as the record-by-record decoders give, takes of the size
// asked for, and the read's failure kept rather than raised.
#include <string>
#include <vector>

#include "board_plan.h"
#include "file_helpers.h"
#include "radata/record_file.h"
#include "radata/record_runs.h"
#include "radata/records.h"
#include "radata_fixture.h"
#include "record_decoders.h"

namespace qb::testing {
namespace {

using board::AreaRecordBytes;
using board::IndexRecordBytes;
using board::WriteFile;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `record` with the length byte at `offset` replaced, as a damaged record has it.
std::string WithLengthByte(std::string record, std::size_t offset, std::uint8_t length) {
  record[offset] = static_cast<char>(length);
  return record;
}

TEST(RecordNames, EachNameIsTheOneTheDecoderGives) {
  const std::vector<std::string> index_records = {
      IndexRecordBytes("A.ZIP"), IndexRecordBytes(""), IndexRecordBytes(std::string(40, 'L')),
      WithLengthByte(IndexRecordBytes(std::string(40, 'M')), kIndexNameOffset, 255), IndexRecordBytes("Z")};
  const std::vector<std::string> area_records = {
      AreaRecordBytes("UPLOADS"), AreaRecordBytes(""),
      WithLengthByte(AreaRecordBytes(std::string(163, 'N')), kAreaNameOffset, 200), AreaRecordBytes("GAMES")};
  std::string index_run, area_run;
  std::vector<std::string> index_expected, area_expected;
  for (const std::string& record : index_records) {
    index_run += record;
    index_expected.push_back(DecodeIndexRecord(Bytes(record)).Name);
  }
  for (const std::string& record : area_records) {
    area_run += record;
    area_expected.push_back(DecodeAreaRecord(Bytes(record)).Name);
  }
  ASSERT_EQ(index_expected[3], std::string(40, 'M'));  // clamped to the record
  std::vector<std::string> names;
  ForEachIndexName(Bytes(index_run), [&](std::string_view name) { names.emplace_back(name); });
  EXPECT_EQ(names, index_expected);
  names.clear();
  ForEachAreaName(Bytes(area_run), [&](std::string_view name) { names.emplace_back(name); });
  EXPECT_EQ(names, area_expected);
}

TEST(RecordNames, PutLengthPrefixedCutsTheTextButNotItsLengthByte) {
  std::vector<std::uint8_t> record(kIndexRecordSize, 0);
  PutLengthPrefixed(record, kIndexNameOffset, 45, std::string(45, 'X'));
  EXPECT_EQ(record[kIndexNameOffset], 45);
  EXPECT_EQ(DecodeIndexRecord(record).Name, std::string(40, 'X'));
  std::vector<std::uint8_t> area(kAreaRecordSize, 0);
  PutLengthPrefixed(area, kAreaNameOffset, 3, "ONE");
  EXPECT_EQ(DecodeAreaRecord(area).Name, "ONE");
  EXPECT_EQ(area[kAreaNameOffset + 4], 0);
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
