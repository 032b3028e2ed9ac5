// The screen platform: the 80 x 25 cells in video memory with the current
// attribute and the cursor, the console output (a teletype on those cells,
// copied to standard output when that is redirected), and the keyboard with
// the break key.
#pragma once

#include "runtime/bytes.h"
#include "runtime/types.h"

namespace screen {

// Takes the attribute under the cursor, switches DOS's break checking off
// and takes over Ctrl-Break, Ctrl-C and the critical-error prompt.
void Start();
// Gives back what Start took; the screen stays as it is.
void Finish();

void ClearScreen();
void MoveCursor(int column, int row);
void SetForeground(int colour);
void SetBackground(int colour);
void ClearToLineEnd();
// Cells from (row, column) on, past column 80 into the next row; the cursor
// and the current attribute stay.
void WriteAt(Bytes text, int row, int column, u8 attribute);
void WriteCentred(Bytes text, int row, u8 attribute);
// The same, held back until the cells are next needed: the value fields are
// written for every index entry, and only the last write of each can still
// show. A held write is made before any other write to the screen, before a
// console line and at every end; `slot` (0 or 1) keeps one held write each,
// and the caller keeps the two slots' cells apart.
// The held text is filled up with blanks to `width` when it is written.
void WriteAtLater(int slot, Bytes text, u16 width, int row, int column, u8 attribute);
// Makes the held writes now.
void MakeHeldWrites();

// The teletype; acts on a noted break key after the write.
void ConsoleWrite(Bytes text);

// Whether a key waits; cheap enough for every index entry.
bool KeyWaiting();
// One key: an extended key gives 0 and then its scan code. The break key
// (Ctrl-Break, Ctrl-C) ends the run with 255 instead of returning.
int NextKey();

// For the test build: video memory and the cursor (row, column, 0-based),
// 4,002 bytes, into SCREEN.BIN.
void DumpScreen();

}  // namespace screen
