#include "runtime/bios.h"

namespace bios {

u16 VideoSegment() {
  u8 mode;
  // 0040:0049, the current video mode; mode 7 is the monochrome text mode.
  asm volatile("pushw %%es\n\tmovw $0x40, %%ax\n\tmovw %%ax, %%es\n\tmovb %%es:0x49, %0\n\tpopw %%es"
               : "=q"(mode)
               :
               : "ax");
  return mode == 7 ? 0xB000 : 0xB800;
}

void PutCell(u16 segment, u16 cell, u8 character, u8 attribute) {
  const u16 word = static_cast<u16>(attribute << 8 | character);
  const u32 offset = static_cast<u32>(cell) * 2;
  asm volatile("pushw %%es\n\tmovw %w0, %%es\n\tmovw %w1, %%es:(%2)\n\tpopw %%es"
               :
               : "r"(segment), "r"(word), "r"(offset)
               : "memory");
}

void PutCells(u16 segment, u16 first, const u16* words, u16 count) {
  u32 offset = static_cast<u32>(first) * 2;
  u32 n = count;
  const u16* from = words;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsw\n\tpopw %%es"
               : "+D"(offset), "+S"(from), "+c"(n)
               : "r"(segment)
               : "memory");
}

u16 GetCell(u16 segment, u16 cell) {
  u16 word;
  const u32 offset = static_cast<u32>(cell) * 2;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovw %%es:(%2), %w0\n\tpopw %%es"
               : "=r"(word)
               : "r"(segment), "r"(offset)
               : "memory");
  return word;
}

void FillCells(u16 segment, u16 first, u16 count, u8 character, u8 attribute) {
  u32 offset = static_cast<u32>(first) * 2;
  u32 n = count;
  const u16 word = static_cast<u16>(attribute << 8 | character);
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosw\n\tpopw %%es"
               : "+D"(offset), "+c"(n)
               : "a"(word), "r"(segment)
               : "memory");
}

void MoveCellsDown(u16 segment, u16 to, u16 from, u16 count) {
  u32 target = static_cast<u32>(to) * 2;
  u32 source = static_cast<u32>(from) * 2;
  u32 n = count;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w3, %%es\n\trep movsw\n\tpopw %%es\n\tpopw %%ds"
      : "+D"(target), "+S"(source), "+c"(n)
      : "r"(segment)
      : "memory");
}

void ReadCells(u16 segment, u16 first, void* to, u16 count) {
  u32 source = static_cast<u32>(first) * 2;
  u32 n = static_cast<u32>(count) * 2;
  void* d = to;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(source), "+D"(d), "+c"(n)
               : "r"(segment)
               : "memory");
}

void SetCursor(int row, int column) {
  const u16 dx = static_cast<u16>(row << 8 | column);
  asm volatile("int $0x10" : : "a"(static_cast<u16>(0x0200)), "b"(static_cast<u16>(0)), "d"(dx) : "cc");
}

void GetCursor(int& row, int& column) {
  u16 dx;
  u16 cx;
  asm volatile("int $0x10"
               : "=d"(dx), "=c"(cx)
               : "a"(static_cast<u16>(0x0300)), "b"(static_cast<u16>(0))
               : "cc");
  row = HighByte(dx);
  column = LowByte(dx);
}

void Beep() {
  asm volatile("int $0x10" : : "a"(static_cast<u16>(0x0E07)), "b"(static_cast<u16>(0)) : "cc");
}

bool KeyReady(u16& key) {
  u16 ax = 0x0100;
  bool none;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "cc");
  key = ax;
  return !none;
}

bool KeyBufferHoldsKeys() {
  u32 head_and_tail;
  // 0040:001A, the head, and 0040:001C, the tail, of the keyboard buffer.
  asm volatile("pushw %%es\n\tmovw $0x40, %w0\n\tmovw %w0, %%es\n\tmovl %%es:0x1A, %0\n\tpopw %%es"
               : "=r"(head_and_tail));
  return (head_and_tail & 0xFFFF) != (head_and_tail >> 16);
}

u16 TakeKey() {
  u16 ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

}  // namespace bios
