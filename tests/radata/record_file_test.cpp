// Reading fixed-size record files: whole records, the end test, positioning,
// and the failures that end a run.
#include <cerrno>
#include <fstream>
#include <vector>

#include "board_plan.h"
#include "radata/ra_files.h"
#include "radata/record_file.h"
#include "radata/records.h"
#include "radata_fixture.h"

namespace qb::testing {
namespace {

using board::AreaRecordBytes;
using board::IndexRecordBytes;
using board::WriteFile;

// The name of one area or index record, by the record's size.
std::string NameOf(std::span<const std::uint8_t> record) {
  std::string name;
  // Copies the text out, so the result does not depend on the record's bytes living on. If no name
  // is handed over, the result stays empty, which is how an unused area shows.
  const auto take = [&](std::string_view text) { name = text; };
  // Any size other than an area record's is taken for an index record, so a config record must not
  // be passed in here.
  if (record.size() == kAreaRecordSize) {
    ForEachAreaName(record, take);
  } else {
    ForEachIndexName(record, take);
  }
  return name;
}

class RecordFileTest : public RaDataTest {
 protected:
  // Reads the next record into a buffer of the file's own record size and gives its name. Without
  // a whole record left, NextRecord raises the RunEnd that the tests catch with EndOf.
  std::string NextName(RecordFile& file) {
    std::vector<std::uint8_t> record(file.RecordSize());
    file.NextRecord(record);
    return NameOf(record);
  }
};

TEST_F(RecordFileTest, ReadsWholeRecordsThenFailsOnTheCutOne) {
  WriteFile("FILES.RA", AreaRecordBytes("ONE") + AreaRecordBytes("TWO") + AreaRecordBytes("THREE") +
                            std::string(10, 'x'));
  RecordFile file = Open("FILES.RA", kAreaRecordSize);
  const std::vector<std::string> names = {"ONE", "TWO", "THREE"};
  for (std::uint32_t area = 1; area <= 3; ++area) {
    ASSERT_FALSE(file.AtEnd());
    EXPECT_EQ(NextName(file), names[area - 1]);
  }
  // AtEnd asks whether any byte is left, not whether a whole record is. A loop over AtEnd
  // therefore runs into the cut record and fails there instead of dropping it silently.
  EXPECT_FALSE(file.AtEnd());  // ten bytes remain
  const RunEnd end = EndOf([&] { NextName(file); });
  EXPECT_EQ(end.kind, EndKind::Failure);
  EXPECT_EQ(end.status, 100);
  EXPECT_EQ(end.report, "Runtime error 100 at reading FILES.RA.");
}

TEST_F(RecordFileTest, EmptyFileIsAtItsEndAtOnce) {
  WriteFile("FDB1.Idx", "");
  RecordFile file = Open("FDB1.Idx", kIndexRecordSize);
  EXPECT_TRUE(file.AtEnd());
  // Reading on past the end fails with the same code as a cut record, so callers have to ask AtEnd
  // first.
  EXPECT_EQ(EndOf([&] { NextName(file); }).status, 100);
}

TEST_F(RecordFileTest, GoToRecordPositionsAndMayLieBeyondTheEnd) {
  WriteFile("FILES.RA", AreaRecordBytes("ONE") + AreaRecordBytes("TWO"));
  RecordFile file = Open("FILES.RA", kAreaRecordSize);
  // Record numbers start at 0, so 1 is the second record. Reading then goes on from the new
  // position.
  file.GoToRecord(1);
  EXPECT_EQ(NextName(file), "TWO");
  file.GoToRecord(0);
  EXPECT_EQ(NextName(file), "ONE");
  EXPECT_EQ(NextName(file), "TWO");
  // Record 2 is just past the last one and 65535 far past it. Positioning there is no error; AtEnd
  // is true, and only a read fails.
  file.GoToRecord(2);
  EXPECT_TRUE(file.AtEnd());
  file.GoToRecord(65535);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(EndOf([&] { NextName(file); }).status, 100);

  // The last record a 16-bit area number reaches, in a sparse file.
  {
    std::ofstream out("BIG.RA", std::ios::binary);
    // Seeking past the end before writing leaves a hole of 65535 * 168 = 11009880 bytes that reads
    // as zeros.
    out.seekp(static_cast<std::streamoff>(65535 * kAreaRecordSize));
    out << AreaRecordBytes("LAST");
  }
  RecordFile big = Open("BIG.RA", kAreaRecordSize);
  big.GoToRecord(65535);
  EXPECT_FALSE(big.AtEnd());
  EXPECT_EQ(NextName(big), "LAST");
  EXPECT_TRUE(big.AtEnd());
  // This record lies in the hole, so its length byte is 0 and the name comes out empty. The next
  // read moves on to the record at 65535.
  big.GoToRecord(65534);
  EXPECT_EQ(NextName(big), "");
  EXPECT_EQ(NextName(big), "LAST");
}

TEST_F(RecordFileTest, SeesRecordsAppendedWhileOpen) {
  // One whole record and the first 20 of the 41 bytes of the next, as if the board were in the
  // middle of writing it.
  WriteFile("FDB1.Idx", IndexRecordBytes("A.ZIP") + IndexRecordBytes("B.ZIP").substr(0, 20));
  RecordFile file = Open("FDB1.Idx", kIndexRecordSize);
  EXPECT_EQ(NextName(file), "A.ZIP");
  EXPECT_FALSE(file.AtEnd());
  {
    // The inner scope closes the stream, which puts the bytes in the file before the reader looks
    // again.
    std::ofstream out("FDB1.Idx", std::ios::binary | std::ios::app);
    out << IndexRecordBytes("B.ZIP").substr(20);
  }
  EXPECT_EQ(NextName(file), "B.ZIP");  // the half record read before is completed
  EXPECT_TRUE(file.AtEnd());
  {
    std::ofstream out("FDB1.Idx", std::ios::binary | std::ios::app);
    out << IndexRecordBytes("C.ZIP");
  }
  // The end is not remembered: AtEnd was true a moment ago and turns false once the file has
  // grown.
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(NextName(file), "C.ZIP");
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(RecordFileTest, ReadsThroughALargeBuffer) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += IndexRecordBytes("F" + std::to_string(i));
  WriteFile("FDB1.Idx", bytes);
  RecordFile file = Open("FDB1.Idx", kIndexRecordSize);
  int records = 0;
  while (!file.AtEnd()) {
    EXPECT_EQ(NextName(file), "F" + std::to_string(records));
    ++records;
  }
  EXPECT_EQ(records, 1000);
  // 1000 records of 41 bytes make 41000 bytes, fetched in at most two reads. The limit on Stat
  // calls shows that AtEnd does not ask for the file's size at each record.
  EXPECT_LE(files.Count(FileCall::Read), 2);
  EXPECT_LE(files.Count(FileCall::Stat), 3);  // one of them the open's check for a directory
}

// A reader that takes the buffered records in runs must see what one that
// reads record by record sees, ending the same way after the same calls, over
// several buffer fills and a cut last record.
TEST_F(RecordFileTest, TakingBufferedRecordsReadsAsNextRecordDoes) {
  std::string bytes;
  for (int i = 0; i < 3500; ++i) bytes += IndexRecordBytes("F" + std::to_string(i));
  // The seven stray bytes make both ways of reading end in a failure, so their ends can be
  // compared as well as their names.
  WriteFile("FDB1.Idx", bytes + std::string(7, 'x'));
  struct Reading {
    std::vector<std::string> names;
    RunEnd end;
    int reads = 0, stats = 0;
  };
  // Reads the whole file one way or the other. The call counters run on across both passes, so
  // each pass keeps the difference from its start.
  const auto read = [&](bool take_runs) {
    Reading reading;
    const int reads = files.Count(FileCall::Read), stats = files.Count(FileCall::Stat);
    RecordFile file = Open("FDB1.Idx", kIndexRecordSize);
    reading.end = EndOf([&] {
      while (!file.AtEnd()) {
        const std::span<const std::uint8_t> run =
            take_runs ? file.TakeBufferedRecords() : std::span<const std::uint8_t>();
        // With nothing whole in the buffer, a single NextRecord is used, which also refills it;
        // the records after that can be taken as a run. When runs are off, the span is always
        // empty and each record comes this way.
        if (run.empty()) {
          reading.names.push_back(NextName(file));
          continue;
        }
        // A run holds whole records only; a partial one at the end of the buffer must be left for
        // NextRecord to complete or to fail on.
        ASSERT_EQ(run.size() % kIndexRecordSize, 0u);
        for (std::size_t offset = 0; offset < run.size(); offset += kIndexRecordSize)
          reading.names.push_back(NameOf(run.subspan(offset, kIndexRecordSize)));
      }
    });
    reading.reads = files.Count(FileCall::Read) - reads;
    reading.stats = files.Count(FileCall::Stat) - stats;
    return reading;
  };
  const Reading by_record = read(false), by_run = read(true);
  // The cut record adds no name, since NextName raises its failure before anything is stored.
  ASSERT_EQ(by_record.names.size(), 3500u);
  EXPECT_EQ(by_run.names, by_record.names);
  EXPECT_EQ(by_run.end.report, "Runtime error 100 at reading FDB1.Idx.");
  EXPECT_EQ(by_run.end.report, by_record.end.report);
  EXPECT_EQ(by_run.reads, by_record.reads);
  EXPECT_EQ(by_run.stats, by_record.stats);
}

TEST_F(RecordFileTest, FailedOperationsEndTheRunWithTheirCode) {
  WriteFile("FILES.RA", AreaRecordBytes("ONE"));
  struct Case {
    FileCall call;
    int error;
    const char* report;
  };
  // The code comes from the system error, EIO giving 162 and EACCES 005, and the wording from the
  // step that failed. A failed Stat inside AtEnd is reported as positioning.
  for (const Case& c : {Case{FileCall::Read, EIO, "Runtime error 162 at reading FILES.RA."},
                        Case{FileCall::Stat, EACCES, "Runtime error 005 at positioning FILES.RA."},
                        Case{FileCall::Close, EIO, "Runtime error 162 at closing FILES.RA."}}) {
    SCOPED_TRACE(c.report);
    RecordFile file = Open("FILES.RA", kAreaRecordSize);
    // Armed after the open, which makes a Stat call of its own and would otherwise meet the
    // failure first.
    files.FailNth(c.call, 1, c.error);
    const RunEnd end = EndOf([&] {
      if (c.call == FileCall::Stat) file.AtEnd();
      if (c.call == FileCall::Read) NextName(file);
      if (c.call == FileCall::Close) file.CloseRecords();
    });
    EXPECT_EQ(end.kind, EndKind::Failure);
    EXPECT_EQ(end.report, c.report);
    files.FailNth(c.call, 0, 0);
  }
}

TEST_F(RecordFileTest, OpenFailsQuietlyAndEveryDescriptorIsClosedOnce) {
  EXPECT_FALSE(OpenRecords(files, "NOPE.RA", kAreaRecordSize));
  WriteFile("FILES.RA", AreaRecordBytes("ONE"));
  EXPECT_TRUE(OpenRecords(files, std::string("FILES.RA\0junk", 13), kAreaRecordSize));  // cut at the NUL
  // Counted after the statement above, whose temporary file has already been closed.
  const int closes = files.Count(FileCall::Close);
  {
    RecordFile first = Open("FILES.RA", kAreaRecordSize);
    // The move hands the descriptor over, so of the two objects destroyed at the end of the scope
    // just one closes it.
    RecordFile second = std::move(first);
    EXPECT_EQ(NextName(second), "ONE");
  }
  EXPECT_EQ(files.Count(FileCall::Close), closes + 1);
  RecordFile checked = Open("FILES.RA", kAreaRecordSize);
  checked.CloseRecords();
  // CloseRecords closes at once, while `checked` is still in scope.
  EXPECT_EQ(files.Count(FileCall::Close), closes + 2);
  EXPECT_EQ(recording->console_text, "");
}

TEST(RecordLayouts, LengthBytesAreClampedToTheRecord) {
  struct Case {
    std::size_t size;
    std::size_t offset;
    std::uint8_t length;
    std::size_t expected;
  };
  // The room for a name is the record size less the offset and the length byte: 168 - 4 - 1 = 163
  // for an area and 41 - 0 - 1 = 40 for an index record. A length of 164 is thus read as 163. The
  // config path has room for all 255 characters a length byte can claim.
  for (const Case& c : {Case{kAreaRecordSize, kAreaNameOffset, 163, 163}, Case{kAreaRecordSize, 4, 164, 163},
                        Case{kAreaRecordSize, 4, 255, 163}, Case{kIndexRecordSize, 0, 40, 40},
                        Case{kIndexRecordSize, 0, 41, 40}, Case{kIndexRecordSize, 0, 255, 40},
                        Case{kConfigRecordSize, kConfigFileDbOffset, 255, 255}}) {
    SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.length));
    std::vector<std::uint8_t> record(c.size, 'N');
    record[c.offset] = c.length;
    const std::string name =
        c.size == kConfigRecordSize ? DecodeConfigRecord(record).FileDatabasePath : NameOf(record);
    EXPECT_EQ(name, std::string(c.expected, 'N'));
  }
}

TEST(RecordLayouts, AreaIsInUseByItsLengthByteAlone) {
  // All other bytes are 0xFF, so a test on any other field would take the area for one in use even
  // with length 0.
  std::vector<std::uint8_t> record(kAreaRecordSize, 0xFF);
  record[4] = 0;
  EXPECT_TRUE(NameOf(record).empty());
  record[4] = 1;
  EXPECT_FALSE(NameOf(record).empty());
  // Length 1 takes exactly one byte, and 0xFF is a valid character of a name.
  EXPECT_EQ(NameOf(record), "\xFF");
}

}  // namespace
}  // namespace qb::testing
