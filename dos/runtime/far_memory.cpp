/*
 * Moves bytes between near memory and linear far addresses, and hands out one DOS block from both
 * ends. Each transfer splits its address into a segment and a small offset, and changes DS or ES
 * just for the string instruction. LastingRoom raises bottom and StepRoom lowers top, so the gap
 * between them is the free room. Until TakeFarMemory has obtained a block, both give 0.
 */
#include "runtime/far_memory.h"

#include "runtime/dos.h"

namespace {

FarAddress bottom = 0;     // the lasting stack's top
FarAddress top = 0;        // the step stack's bottom
FarAddress step_top = 0;   // the block's end
FarAddress step_mark = 0;  // where EndStep gives back to; 0: the block's end

// 0x12345 gives segment 0x1234 and offset 5.
u16 SegmentOf(FarAddress at) {
  return static_cast<u16>(at >> 4);
}
u32 OffsetOf(FarAddress at) {
  return at & 15;
}

}  // namespace

void FarRead(FarAddress from, void* to, u16 count) {
  u32 offset = OffsetOf(from);
  u32 n = count;
  void* d = to;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w3, %%ds\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+S"(offset), "+D"(d), "+c"(n)
      : "r"(SegmentOf(from))
      : "memory");
}

void FarWrite(FarAddress to, const void* from, u16 count) {
  u32 offset = OffsetOf(to);
  u32 n = count;
  const void* s = from;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+D"(offset), "+S"(s), "+c"(n)
      : "r"(SegmentOf(to))
      : "memory");
}

void FarFill(FarAddress to, u8 value, u32 count) {
  // In pieces that each stay within one segment from their own start.
  while (count > 0) {
    // The offset is at most 15, so a piece ends by 0x800F and cannot wrap within its segment.
    const u32 piece = count > 0x8000 ? 0x8000 : count;
    u32 offset = OffsetOf(to);
    u32 n = piece;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "rep stosb\n\t"
        "popw %%es"
        : "+D"(offset), "+c"(n)
        : "a"(value), "r"(SegmentOf(to))
        : "memory");
    to += piece;
    count -= piece;
  }
}

void FarCopy(FarAddress to, FarAddress from, u32 count) {
  while (count > 0) {
    const u32 piece = count > 0x8000 ? 0x8000 : count;
    u32 source = OffsetOf(from);
    u32 target = OffsetOf(to);
    u32 n = piece;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %w4, %%es\n\t"
        "movw %w3, %%ds\n\t"
        "rep movsb\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+S"(source), "+D"(target), "+c"(n)
        : "r"(SegmentOf(from)), "r"(SegmentOf(to))
        : "memory");
    to += piece;
    from += piece;
    count -= piece;
  }
}

u8 FarByte(FarAddress at) {
  u8 value;
  FarRead(at, &value, 1);
  return value;
}
u16 FarWord(FarAddress at) {
  u16 value;
  FarRead(at, &value, 2);
  return value;
}
u32 FarDword(FarAddress at) {
  u32 value;
  FarRead(at, &value, 4);
  return value;
}
void FarSetByte(FarAddress at, u8 value) {
  FarWrite(at, &value, 1);
}
void FarSetWord(FarAddress at, u16 value) {
  FarWrite(at, &value, 2);
}
void FarSetDword(FarAddress at, u32 value) {
  FarWrite(at, &value, 4);
}

bool TakeFarMemory() {
  // A .COM owns all memory when it starts; it keeps its one segment.
  if (dos::ResizeBlock(dos::ProgramSegment(), 0x1000) != 0) return false;
  u16 largest = 0;
  // This request is made for the size it leaves in `largest`; the next call takes that many
  // paragraphs.
  dos::AllocateBlock(0xFFFF, largest);
  if (largest == 0) return true;
  const u16 segment = dos::AllocateBlock(largest, largest);
  if (segment == 0) return true;
  bottom = static_cast<FarAddress>(segment) << 4;
  step_top = bottom + (static_cast<u32>(largest) << 4);
  top = step_top;
  return true;
}

FarAddress LastingRoom(u32 bytes) {
  // Comparing with the gap avoids the overflow that bottom + bytes could have.
  if (bottom == 0 || bytes > top - bottom) return 0;
  const FarAddress at = bottom;
  bottom += bytes;
  return at;
}

void ReleaseLastingRoom(FarAddress at) {
  if (at < bottom) bottom = at;
}

FarAddress StepRoom(u32 bytes) {
  if (bottom == 0 || bytes > top - bottom) return 0;
  top -= bytes;
  return top;
}

// LoadNameTable calls this before building a table: the former partner's table goes, while entries
// kept above the mark stay.
void EndStep() {
  top = step_mark != 0 ? step_mark : step_top;
}

void MarkStep() {
  step_mark = top;
}

// Moves nothing itself: the marked room comes back at the next EndStep, so ScanArea calls this
// first.
void ClearStepMark() {
  step_mark = 0;
}

// Without a block both ends are 0, and so is the result.
u32 FreeFarRoom() {
  return top - bottom;
}
