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

struct HeldWrite {
  bool held = false;
  int row = 0;
  int column = 0;
  u8 attribute = 0;
  u16 size = 0;  // of the text, without its fill
  u16 width = 0;
  char text[255];
};
HeldWrite held_writes[2];

void MakeHeldWrite(HeldWrite& write);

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

// The cells of a text, character and attribute, go to video memory in one move.
void PutText(Bytes text, int row, int column, u8 attribute) {
  long cell = static_cast<long>(row - 1) * kColumns + (column - 1);
  u16 skip = 0;
  if (cell < 0) {
    skip = static_cast<u16>(-cell < text.size ? -cell : text.size);
    cell = 0;
  }
  u16 count = static_cast<u16>(text.size - skip);
  if (cell + count > kColumns * kRows)
    count = static_cast<u16>(cell < kColumns * kRows ? kColumns * kRows - cell : 0);
  static u16 words[kColumns * kRows];
  for (u16 k = 0; k < count; ++k)
    words[k] = static_cast<u16>(attribute << 8 | static_cast<u8>(text[skip + k]));
  bios::PutCells(video, static_cast<u16>(cell), words, count);
}

void MakeHeldWrite(HeldWrite& write) {
  if (!write.held) return;
  write.held = false;
  u16 size = write.size;
  while (size < write.width) write.text[size++] = ' ';
  PutText(Bytes(write.text, size), write.row, write.column, write.attribute);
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
  MakeHeldWrites();
  if (!started) return;
  started = false;
  dos::SetBreakChecking(break_checking_before);
  dos::SetInterruptVector(0x1B, break_vector_before);
}

void MakeHeldWrites() {
  MakeHeldWrite(held_writes[0]);
  MakeHeldWrite(held_writes[1]);
}

void WriteAtLater(int slot, Bytes text, u16 width, int row, int column, u8 attribute) {
  HeldWrite& write = held_writes[slot];
  const u16 size = text.size > 255 ? 255 : text.size;
  const u16 filled = size > width ? size : width;
  if (write.held && write.row == row && write.column == column && write.attribute == attribute &&
      write.size == size && write.width == width && memcmp(write.text, text.data, size) == 0)
    return;
  // A later write covers the held one only where it is at least as long.
  const u16 held_filled = write.size > write.width ? write.size : write.width;
  if (write.held && (write.row != row || write.column != column || filled < held_filled))
    MakeHeldWrite(write);
  write.held = true;
  write.row = row;
  write.column = column;
  write.attribute = attribute;
  write.size = size;
  write.width = width;
  memcpy(write.text, text.data, size);
}

void ClearScreen() {
  MakeHeldWrites();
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
  MakeHeldWrites();
  bios::FillCells(video, CellOf(cursor_row, cursor_column), static_cast<u16>(kColumns - cursor_column + 1),
                  ' ', current_attribute);
}

void WriteAt(Bytes text, int row, int column, u8 attribute) {
  MakeHeldWrites();
  PutText(text, row, column, attribute);
}

void WriteCentred(Bytes text, int row, u8 attribute) {
  WriteAt(text, row, 41 - text.size / 2, attribute);
}

void ConsoleWrite(Bytes text) {
  MakeHeldWrites();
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
  // A line that holds only its line end is left out there, as a headless
  // Linux run leaves it out, so that a clean run writes nothing.
  bool holds_text = false;
  for (u16 k = 0; k < text.size; ++k) holds_text = holds_text || (text[k] != '\r' && text[k] != '\n');
  if (copy_console && holds_text) dos::Write(1, text.data, text.size);
  if (BreakNoted) BreakAction();
}

bool KeyWaiting() {
  if (BreakNoted || pending_scan >= 0) return true;
  return bios::KeyBufferHoldsKeys();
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

#ifdef QUELLBRAND_SCREEN_DUMP
void DumpScreen() {
  MakeHeldWrites();
  const dos::Result file = dos::Create("SCREEN.BIN");
  if (!file) return;
  // A row at a time, through a buffer of one row.
  char cells[2 * kColumns];
  for (int row = 0; row < kRows; ++row) {
    bios::ReadCells(video, static_cast<u16>(row * kColumns), cells, kColumns);
    dos::Write(file.value, cells, sizeof cells);
  }
  const char cursor[2] = {static_cast<char>(cursor_row - 1), static_cast<char>(cursor_column - 1)};
  dos::Write(file.value, cursor, sizeof cursor);
  dos::Close(file.value);
}
#endif

}  // namespace screen
