#include "screen/screen_platform.h"

#include "run/run_end.h"
#include "runtime/bios.h"
#include "runtime/dos.h"

namespace screen {

namespace {

constexpr int kColumns = bios::kColumns;
constexpr int kRows = bios::kRows;

u16 video = 0xB800;
u8 current_attribute = 0x07;
int cursor_row = 1;  // 1-based, as the status display counts
int cursor_column = 1;
bool started = false;
bool break_checking_before = false;
u32 break_vector_before = 0;
// Standard output is a file or a device other than the console: console
// lines go there as well, so that a redirection keeps them.
bool copy_console = false;
// The scan code of an extended key, handed out by the next NextKey.
int pending_scan = -1;

u16 CellOf(int row, int column) {
  return static_cast<u16>((row - 1) * kColumns + (column - 1));
}

void ShowCursor() {
  bios::SetCursor(cursor_row - 1, cursor_column - 1);
}

void LineFeed() {
  if (cursor_row < kRows) {
    ++cursor_row;
    return;
  }
  bios::MoveCellsDown(video, 0, kColumns, kColumns * (kRows - 1));
  bios::FillCells(video, kColumns * (kRows - 1), kColumns, ' ', current_attribute);
}

[[noreturn]] void BreakAction() {
  BreakNoted = 0;
  // The keys typed before the break go with it.
  u16 key;
  while (bios::KeyReady(key)) bios::TakeKey();
  pending_scan = -1;
  ConsoleWrite("^C\r\n");
  EndRun(EndKind::Break, 255);
}

}  // namespace

void Start() {
  video = bios::VideoSegment();
  int row, column;
  bios::GetCursor(row, column);
  if (row < kRows && column < kColumns) {
    current_attribute =
        static_cast<u8>(HighByte(bios::GetCell(video, static_cast<u16>(row * kColumns + column))) & 0x7F);
    cursor_row = row + 1;
    cursor_column = column + 1;
  }
  copy_console = !dos::IsConsole(1);
  dos::SetInterruptHandler(0x24, CriticalErrorHandler);
  dos::SetInterruptHandler(0x23, ControlCHandler);
  break_vector_before = dos::InterruptVector(0x1B);
  dos::SetInterruptHandler(0x1B, BreakHandler);
  break_checking_before = dos::SetBreakChecking(false);
  started = true;
}

void Finish() {
  if (!started) return;
  started = false;
  dos::SetBreakChecking(break_checking_before);
  dos::SetInterruptVector(0x1B, break_vector_before);
}

void ClearScreen() {
  bios::FillCells(video, 0, kColumns * kRows, ' ', current_attribute);
  cursor_row = 1;
  cursor_column = 1;
  ShowCursor();
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursor_column = column;
  cursor_row = row;
  ShowCursor();
}

void SetForeground(int colour) {
  int attribute = (current_attribute & 0x70) | (colour & 0x0F);
  if (colour >= 16) attribute |= 0x80;
  current_attribute = static_cast<u8>(attribute);
}

void SetBackground(int colour) {
  current_attribute = static_cast<u8>((current_attribute & 0x8F) | ((colour & 7) << 4));
}

void ClearToLineEnd() {
  bios::FillCells(video, CellOf(cursor_row, cursor_column), static_cast<u16>(kColumns - cursor_column + 1),
                  ' ', current_attribute);
}

void WriteAt(Bytes text, int row, int column, u8 attribute) {
  long cell = static_cast<long>(row - 1) * kColumns + (column - 1);
  for (u16 k = 0; k < text.size; ++k, ++cell) {
    if (cell >= kColumns * kRows) break;
    if (cell >= 0) bios::PutCell(video, static_cast<u16>(cell), static_cast<u8>(text[k]), attribute);
  }
}

void WriteCentred(Bytes text, int row, u8 attribute) {
  WriteAt(text, row, 41 - text.size / 2, attribute);
}

void ConsoleWrite(Bytes text) {
  for (u16 k = 0; k < text.size; ++k) {
    switch (text[k]) {
      case '\r':
        cursor_column = 1;
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (cursor_column > 1) --cursor_column;
        break;
      case '\a':
        bios::Beep();
        break;
      default:
        bios::PutCell(video, CellOf(cursor_row, cursor_column), static_cast<u8>(text[k]), current_attribute);
        if (++cursor_column > kColumns) {
          cursor_column = 1;
          LineFeed();
        }
    }
  }
  ShowCursor();
  if (copy_console) dos::Write(1, text.data, text.size);
  if (BreakNoted) BreakAction();
}

bool KeyWaiting() {
  if (BreakNoted || pending_scan >= 0) return true;
  u16 key;
  return bios::KeyReady(key);
}

int NextKey() {
  if (BreakNoted) BreakAction();
  if (pending_scan >= 0) {
    const int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  u16 key;
  if (!bios::KeyReady(key)) return 0;
  key = bios::TakeKey();
  // Ctrl-Break may have come with the key read.
  if (BreakNoted) BreakAction();
  const u8 character = LowByte(key);
  if (character == 3) BreakAction();
  if (character == 0) {
    pending_scan = HighByte(key);
    return 0;
  }
  return character;
}

void DumpScreen() {
  static char cells[bios::kScreenBytes + 2];
  bios::ReadScreen(video, cells, bios::kScreenBytes);
  cells[bios::kScreenBytes] = static_cast<char>(cursor_row - 1);
  cells[bios::kScreenBytes + 1] = static_cast<char>(cursor_column - 1);
  const dos::Result file = dos::Create("SCREEN.BIN");
  if (!file) return;
  dos::Write(file.value, cells, sizeof cells);
  dos::Close(file.value);
}

}  // namespace screen
