// The BIOS services of the screen and the keyboard: video memory, the
// hardware cursor, the beep and the keyboard buffer (int 10h, int 16h).
#pragma once

#include "runtime/types.h"

namespace bios {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr u16 kScreenBytes = kColumns * kRows * 2;

// The segment of the text screen: B000h on a monochrome adapter, else B800h.
u16 VideoSegment();
// Cell (row, column), 0-based, as character and attribute.
void PutCell(u16 segment, u16 cell, u8 character, u8 attribute);
// Cells [first, first + count) from `words` (attribute << 8 | character).
void PutCells(u16 segment, u16 first, const u16* words, u16 count);
u16 GetCell(u16 segment, u16 cell);  // attribute << 8 | character
// Fills cells [first, first + count) with one character and attribute.
void FillCells(u16 segment, u16 first, u16 count, u8 character, u8 attribute);
// Copies cells [from, from + count) to [to, ...), to below from.
void MoveCellsDown(u16 segment, u16 to, u16 from, u16 count);
// Copies cells [first, first + count), character and attribute, into `to`.
void ReadCells(u16 segment, u16 first, void* to, u16 count);

// The cursor of page 0, 0-based.
void SetCursor(int row, int column);
void GetCursor(int& row, int& column);
void Beep();

// int 16h: whether a key is waiting (its code in `key`), and taking one.
bool KeyReady(u16& key);
u16 TakeKey();
// Whether the BIOS keyboard buffer holds a key: its head and tail differ.
// Cheaper than int 16h, for a poll at every index entry.
bool KeyBufferHoldsKeys();

}  // namespace bios
