// The Win32 file layer: Windows errors by meaning, the list replaced while a
// reader holds it, the board's files opened so that the board can go on
// writing them, and the board's bytes as UTF-16.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "dupelist/list_writer.h"
#include "file_exists.h"
#include "file_helpers.h"
#include "platform/file_ops.h"
#include "platform/run_end.h"
#include "platform/windows_errors.h"
#include "platform/windows_text.h"
#include "radata/record_file.h"

namespace qb {
namespace {

TEST(WindowsErrors, GiveTheReportCodesOfTheSameMeaning) {
  const struct {
    DWORD windows;
    int code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_INVALID_NAME, 3},        {ERROR_BAD_NETPATH, 3},
      {ERROR_INVALID_DRIVE, 3},       {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},
      {ERROR_SHARING_VIOLATION, 5},   {ERROR_LOCK_VIOLATION, 5},
      {ERROR_FILE_EXISTS, 5},         {ERROR_INVALID_HANDLE, 6},
      {ERROR_NOT_ENOUGH_MEMORY, 8},   {ERROR_NOT_SAME_DEVICE, 17},
      {ERROR_DISK_FULL, 101},         {ERROR_HANDLE_DISK_FULL, 101},
      {1295 /* quota */, 101},        {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_READY, 152},         {ERROR_CRC, 162},
      {ERROR_GEN_FAILURE, 162},       {ERROR_READ_FAULT, 162},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorCode(ErrnoForWindowsError(c.windows)), c.code) << c.windows;
}

std::wstring Wide(const std::string& path) {
  return WideFromCp437(path);
}

// Another program's handle on a file, as it opens it.
class OtherProgram {
 public:
  OtherProgram(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OtherProgram() { LetGo(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }
  void LetGo() {
    if (Holds()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

class ListReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override { board::WriteFile(dir / "VESTORN.LST", kOld); }
  std::string List() const { return board::ReadFile(dir / "VESTORN.LST"); }
  void WriteNewList(FileOps& files) const {
    ReplaceOutputFile(files, ListOutputFile(dir.Path()),
                      [](BlockWriter& out) { out.Append("a new list\r\n"); });
  }

  const std::string kOld = "the last complete list\r\n";
  board::TempDir dir;
};

// A reader holds the list open (an editor, a DOS program, a copy): the list
// cannot be replaced while it does, even when it shares deletion. The last
// complete list stays and the run reports access denied.
TEST_F(ListReplaceTest, ReaderHoldingTheListKeepsTheLastCompleteOne) {
  for (const DWORD share :
       {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE("share " + std::to_string(share));
    const OtherProgram reader(dir / "VESTORN.LST", GENERIC_READ, share);
    ASSERT_TRUE(reader.Holds());
    try {
      WriteNewList(SystemFileOps());
      ADD_FAILURE() << "the list was replaced under its reader";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, EndKind::Failure);
      EXPECT_EQ(end.status, 5);
      EXPECT_EQ(end.report, "Runtime error 005 at renaming VESTORN.$$$.");
    }
    EXPECT_EQ(List(), kOld);
    EXPECT_FALSE(testing::FileExists(dir / "VESTORN.$$$"));
  }
}

// The system's rename, with the reader letting go after the first refusal.
class ReaderLetsGo : public FileOps {
 public:
  explicit ReaderLetsGo(OtherProgram& reader) : reader_(reader) {}
  int renames = 0;

 protected:
  int SystemRenameAt(int old_dir_fd, const char* old_path, int new_dir_fd, const char* new_path) override {
    const int result = FileOps::SystemRenameAt(old_dir_fd, old_path, new_dir_fd, new_path);
    ++renames;
    reader_.LetGo();
    return result;
  }

 private:
  OtherProgram& reader_;
};

TEST_F(ListReplaceTest, ReaderThatLetsGoSoonIsWaitedFor) {
  OtherProgram reader(dir / "VESTORN.LST", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(reader.Holds());
  ReaderLetsGo files(reader);
  WriteNewList(files);
  EXPECT_EQ(files.renames, 2);
  EXPECT_EQ(List(), "a new list\r\n");
  EXPECT_FALSE(testing::FileExists(dir / "VESTORN.$$$"));
}

// While the program reads a file of the board, the board can still write to
// it, rename it and delete it: it opens its files as it always has, which
// asks every other opener to share writing.
TEST(BoardFiles, StayTheBoardsWhileTheyAreRead) {
  board::TempDir dir;
  const std::string path = dir / "FILES.RA";
  board::WriteFile(path, std::string(168 * 2, 'x'));
  std::optional<RecordFile> file = OpenRecords(SystemFileOps(), path, 168);
  ASSERT_TRUE(file);
  std::array<std::uint8_t, 168> record;
  file->NextRecord(record);
  {
    const OtherProgram board(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(board.Holds()) << GetLastError();
  }
  EXPECT_TRUE(MoveFileExW(Wide(path).c_str(), Wide(dir / "FILES.BAK").c_str(), 0)) << GetLastError();
  EXPECT_TRUE(DeleteFileW(Wide(dir / "FILES.BAK").c_str())) << GetLastError();
  file->NextRecord(record);  // still readable after
  file->CloseRecords();
}

// A path past the 260 characters of the Win32 calls: the list is replaced
// there and read back, through the file layer.
TEST(LongPaths, OpenAndReplacePastTheWin32Limit) {
  board::TempDir dir;
  std::string deep = dir.Path();
  while (deep.size() < 300) {
    deep += "\\" + std::string(60, 'd');
    CreateDirectoryW((L"\\\\?\\" + Wide(deep)).c_str(), nullptr);
  }
  ASSERT_GE(deep.size(), 300u);
  FileOps& files = SystemFileOps();
  ReplaceOutputFile(files, OutputFileForPath(deep + "\\VESTORN.LST"),
                    [](BlockWriter& out) { out.Append("the list\r\n"); });
  const int fd = files.OpenAt(AT_FDCWD, (deep + "\\VESTORN.LST").c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0) << errno;
  char text[32] = {};
  EXPECT_EQ(files.PRead(fd, text, sizeof text, 0), 10);
  EXPECT_EQ(std::string(text), "the list\r\n");
  files.Close(fd);
  struct stat status {};
  EXPECT_EQ(files.StatAt(AT_FDCWD, (deep + "\\VESTORN.LST").c_str(), &status, false), 0);
  EXPECT_FALSE(testing::FileExists(deep + "\\VESTORN.$$$"));
}

TEST(BoardText, IsCodePage437WhateverTheAnsiCodePage) {
  EXPECT_EQ(WideFromCp437("RA\x8E\x81\xE1\xB0"), L"RA\u00C4\u00FC\u00DF\u2591");
  EXPECT_EQ(Cp437FromWide(L"RA\u00C4\u00FC\u00DF\u2591"), "RA\x8E\x81\xE1\xB0");
  // No best fit: a name with a character 437 lacks opens no other file.
  EXPECT_EQ(Cp437FromWide(L"\u0100B\u20AC"), "?B?");
}

TEST(CommandLine, IsSplitAsTheCRuntimeSplitsIt) {
  const struct {
    const wchar_t* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"quellbrand.exe", {}},
      {L"\"C:\\Program Files\\quellbrand.exe\" /S3 /NOEXT", {"/S3", "/NOEXT"}},
      {L"q  --list \"C:\\out dir\\x.lst\"\t/S", {"--list", "C:\\out dir\\x.lst", "/S"}},
      {L"q a\\\\b \"c\\\\\" d\\\"e", {"a\\\\b", "c\\", "d\"e"}},
      {L"q \"say \"\"hi\"\"\" \"\"", {"say \"hi\"", ""}},
      {L"q --list=R\u00C4.lst", {"--list=R\x8E.lst"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
}

}  // namespace
}  // namespace qb
