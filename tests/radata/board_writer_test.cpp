// The board writer that every other test builds its RA installations with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "board_plan.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "platform/native_path.h"

namespace qb::board {
namespace {

using qb::testing::FileExists;

// The middle slot is unused, so the used areas keep numbers 1 and 3. Their index files are named
// after the slot, not after a running count of used areas.
TEST(BoardWriter, WritesTheThreeLayouts) {
  TempDir dir;
  BoardPlan plan;
  plan.areas = {Area("UPLOADS", {"FOO.ZIP", ""}), UnusedArea(), Area("GAMES")};
  WriteBoard(plan, dir.Path());

  const std::string config = ReadFile(dir / "CONFIG.RA");
  ASSERT_EQ(config.size(), 6331u);
  // The path is stored as a length byte at offset 3089 followed by that many characters. The plan
  // names no database path, so the writer records the board's own directory.
  EXPECT_EQ(config.substr(3089, 1 + dir.Path().size()), static_cast<char>(dir.Path().size()) + dir.Path());

  const std::string areas = ReadFile(dir / "FILES.RA");
  // One 168-byte record for each slot, the unused one included. The name's length byte sits at
  // offset 4 of a record, so the second area's is at 168 + 4, and a zero there marks the slot as
  // unused.
  ASSERT_EQ(areas.size(), 3u * 168);
  EXPECT_EQ(areas.substr(4, 8), "\x07UPLOADS");
  EXPECT_EQ(areas[168 + 4], '\0');
  EXPECT_EQ(areas.substr(2 * 168 + 4, 6), "\x05GAMES");

  const std::string index = ReadFile(dir / "Idx/FDB1.Idx");
  // An index record is 41 bytes: a length byte and room for 40 characters. The empty file name
  // still takes a whole record, with length 0.
  ASSERT_EQ(index.size(), 2u * 41);
  // The literal is split because F is a hex digit: written in one piece, the escape would swallow
  // it.
  EXPECT_EQ(index.substr(0, 8),
            "\x07"
            "FOO.ZIP");
  EXPECT_EQ(index[41], '\0');
  EXPECT_FALSE(FileExists(dir / "Idx/FDB2.Idx"));  // unused slot
  EXPECT_EQ(ReadFile(dir / "Idx/FDB3.Idx"), "");
}

// Each kind of damage leaves the rest of the board as it was: cut shortens CONFIG.RA from 6331 to
// 6330 bytes, while extra adds 10 bytes after the two whole area records.
TEST(BoardWriter, AppliesDamage) {
  TempDir dir;
  BoardPlan plan;
  plan.file_database_path_given = true;  // empty: Idx below the current directory
  plan.config.cut = 1;
  plan.files_ra.extra = 10;
  plan.files_ra.lower_case_name = true;
  plan.lower_case_idx_dir = true;
  plan.areas = {Area("A", {"X"}), Area("B", {"Y"})};
  plan.areas[0].index.missing = true;
  WriteBoard(plan, dir.Path());
  EXPECT_EQ(ReadFile(dir / "CONFIG.RA").size(), 6330u);
  // A path given as empty is stored with length 0 and is not replaced by the board's directory,
  // which is what happens when no path is given.
  EXPECT_EQ(ReadFile(dir / "CONFIG.RA")[3089], '\0');
  EXPECT_EQ(ReadFile(dir / "files.ra").size(), 2u * 168 + 10);
  // Leaving out the first index does not renumber the second, which stays FDB2.
  EXPECT_FALSE(FileExists(dir / "idx/FDB1.Idx"));
  EXPECT_TRUE(FileExists(dir / "idx/FDB2.Idx"));
}

// A DOS database path whose drive nothing maps lies below the board
// directory, never at the root of this system.
TEST(BoardWriter, AnUnmappedDrivePathStaysBelowTheBoard) {
  if (qb::kDosPathsAreNative) GTEST_SKIP() << "drive letters are the system's own";
  // With the variable set, drive C would be mapped and the files would land outside the board
  // directory.
  if (std::getenv("QUELLBRAND_DRIVE_C") != nullptr) GTEST_SKIP() << "QUELLBRAND_DRIVE_C is set";
  TempDir dir;
  BoardPlan plan;
  plan.file_database_path = "C:\\RA\\FILES";
  plan.areas = {Area("ONE", {"A.ZIP"})};
  WriteBoard(plan, dir / "board");
  EXPECT_TRUE(FileExists(dir / "board/RA/FILES/Idx/FDB1.Idx"));
  // CONFIG.RA keeps the DOS spelling even though the files went below the board: 0x0B is 11, the
  // length of the path, so 12 bytes are compared with the length byte.
  EXPECT_EQ(ReadFile(dir / "board/CONFIG.RA").substr(3089, 12),
            "\x0B"
            "C:\\RA\\FILES");
}

TEST(BoardWriter, LengthByteCanClaimMoreThanTheRecordHolds) {
  TempDir dir;
  BoardPlan plan;
  plan.areas = {Area(std::string(200, 'N'))};
  // The length byte is set apart from the text. The record stays at 168 bytes, which leaves 163
  // for the name after offset 4, yet the byte claims 200.
  plan.areas[0].name_length = 200;
  WriteBoard(plan, dir.Path());
  const std::string areas = ReadFile(dir / "FILES.RA");
  ASSERT_EQ(areas.size(), 168u);
  EXPECT_EQ(static_cast<unsigned char>(areas[4]), 200);
  EXPECT_EQ(IndexRecordBytes(std::string(50, 'x')).size(), 41u);
}

// Directives such as file, empty and damage index apply to the area opened last. An area with a
// number fills the gap before it with unused slots, and one without a number takes the next slot.
TEST(BoardDescription, ParsesEveryDirective) {
  const BoardPlan plan = ParseBoardDescription(
      "# a board\n"
      "database C:\\RA\\FILES\n"
      "area 1 New uploads\n"
      "file FOO.ZIP BAR.ZIP\n"
      "empty\n"
      "file - BAZ.ZIP\r\n"
      "damage index cut 3 lower\n"
      "area 4 GAMES\n"
      "unused 2\n"
      "area MISC\n"
      "damage config missing\n"
      "lower-case-idx-dir\n");
  EXPECT_EQ(plan.file_database_path, "C:\\RA\\FILES");
  EXPECT_TRUE(plan.file_database_path_given);
  // Area 1, the gap at 2 and 3 left by "area 4", area 4, two unused slots at 5 and 6, then MISC at
  // 7.
  ASSERT_EQ(plan.areas.size(), 7u);
  EXPECT_EQ(plan.areas[0].name, "New uploads");
  // "empty" adds one nameless record and "-" stands for another, hence two empty names in a row.
  // The carriage return after BAZ.ZIP is not part of the name.
  EXPECT_EQ(plan.areas[0].files, (std::vector<std::string>{"FOO.ZIP", "BAR.ZIP", "", "", "BAZ.ZIP"}));
  EXPECT_EQ(plan.areas[0].index.cut, 3u);
  EXPECT_TRUE(plan.areas[0].index.lower_case_name);
  EXPECT_EQ(plan.areas[1].name, "");
  EXPECT_EQ(plan.areas[2].name, "");
  EXPECT_EQ(plan.areas[3].name, "GAMES");
  EXPECT_EQ(plan.areas[4].name, "");
  EXPECT_EQ(plan.areas[6].name, "MISC");
  EXPECT_TRUE(plan.config.missing);
  EXPECT_TRUE(plan.lower_case_idx_dir);
}

// In turn: an unknown directive, a file before any area, an area number going backwards, a file in
// an unused slot, damage without a kind, and a count that is no number.
TEST(BoardDescription, RejectsMalformedLinesWithTheirNumber) {
  for (const char* text : {"area 1 A\nfrobnicate\n", "file X\n", "area 2 A\narea 1 B\n", "unused\nfile X\n",
                           "area A\ndamage index\n", "area A\nempty x\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseBoardDescription(text), std::runtime_error);
  }
  try {
    ParseBoardDescription("area A\n\nbogus\n");
    FAIL();
  } catch (const std::runtime_error& error) {
    // The blank line counts too, so the bad one is the third.
    EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos);
  }
}

TEST(BoardGenerator, IsDeterministicAndHasDuplicates) {
  const GeneratorOptions options{.areas = 40, .names = 50, .dupes = 0.10, .seed = 7};
  const BoardPlan first = GenerateBoard(options);
  const BoardPlan second = GenerateBoard(options);
  ASSERT_EQ(first.areas.size(), 40u);
  std::map<std::string, int> areas_of;
  int unused = 0;
  for (std::size_t k = 0; k < first.areas.size(); ++k) {
    EXPECT_EQ(first.areas[k].files, second.areas[k].files);
    if (first.areas[k].name.empty()) ++unused;
    // The set makes a name repeated inside one area count once, so that a count above 1 means the
    // name occurs in several areas. Empty names add 0 and never pass for duplicates.
    std::set<std::string> names(first.areas[k].files.begin(), first.areas[k].files.end());
    for (const std::string& name : names) areas_of[name] += name.empty() ? 0 : 1;
  }
  int duplicated = 0;
  for (const auto& [name, count] : areas_of) duplicated += count > 1 ? 1 : 0;
  EXPECT_GT(duplicated, 50);
  EXPECT_LT(unused, 10);
  EXPECT_NE(GenerateBoard({.areas = 40, .names = 50, .dupes = 0.10, .seed = 8}).areas[0].files,
            first.areas[0].files);
}

TEST(TempDir, RemovesItsContents) {
  std::string path;
  {
    TempDir dir;
    path = dir.Path();
    // The directories a and b do not exist yet, so WriteFile has to create them, and the end of
    // the scope has to remove a nested tree.
    WriteFile(dir / "a/b/c.txt", "x");
    EXPECT_EQ(ReadFile(dir / "a/b/c.txt"), "x");
  }
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
}  // namespace qb::board
