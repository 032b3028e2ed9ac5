// The fixed-size integers of the program. Compiled freestanding for 16-bit
// real mode with 32-bit registers (g++ -m16): int, long and pointers are 32
// bits wide, a near pointer's upper half is zero.
#pragma once

using u8 = unsigned char;
using u16 = unsigned short;
using u32 = unsigned long;
using i32 = long;
using u64 = unsigned long long;
using i64 = long long;
using usize = unsigned long;

static_assert(sizeof(u16) == 2 && sizeof(u32) == 4 && sizeof(u64) == 8 && sizeof(void*) == 4);

// Pairs of bytes and words as the BIOS and DOS hand them over.
inline constexpr u8 LowByte(u16 word) {
  return static_cast<u8>(word & 0xFF);
}
inline constexpr u8 HighByte(u16 word) {
  return static_cast<u8>(word >> 8);
}
