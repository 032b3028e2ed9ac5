#include "text/text.h"

#include "runtime/dos.h"
#include "runtime/far_memory.h"

namespace {

// Upper case of 0x80..0xA5: the defaults, as the Linux build has no country
// case mapping either and both builds read the switches alike.
constexpr u8 kUpperTable[38] = {0x80, 0x9A, 0x45, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49,
                                0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99,
                                0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};

// A 64-bit number divided by 10 in two 32-bit steps, as the 386 divides.
u32 DivideBy10(u64& n) {
  u32 high = static_cast<u32>(n >> 32);
  u32 low = static_cast<u32>(n);
  u32 remainder = 0;
  u32 quotient_high = high / 10;
  remainder = high % 10;
  u32 quotient_low;
  asm("divl %4" : "=a"(quotient_low), "=d"(remainder) : "a"(low), "d"(remainder), "r"(u32{10}) : "cc");
  n = (static_cast<u64>(quotient_high) << 32) | quotient_low;
  return remainder;
}

}  // namespace

NumberDigits::NumberDigits(i64 n) {
  start_ = sizeof digits_;
  const bool negative = n < 0;
  u64 magnitude = negative ? 0 - static_cast<u64>(n) : static_cast<u64>(n);
  do {
    digits_[--start_] = static_cast<char>('0' + DivideBy10(magnitude));
  } while (magnitude != 0);
  if (negative) digits_[--start_] = '-';
}

void ThreeDigits(u16 n, char out[3]) {
  n = static_cast<u16>(n % 1000);
  out[0] = static_cast<char>('0' + n / 100);
  out[1] = static_cast<char>('0' + n / 10 % 10);
  out[2] = static_cast<char>('0' + n % 10);
}

u8 UpperChar(u8 c) {
  if (c >= 'a' && c <= 'z') return static_cast<u8>(c - 'a' + 'A');
  if (c >= 0x80 && c <= 0xA5) return kUpperTable[c - 0x80];
  return c;
}

bool EqualsUpper(Bytes text, Bytes upper) {
  if (text.size != upper.size) return false;
  for (u16 k = 0; k < text.size; ++k)
    if (UpperChar(static_cast<u8>(text[k])) != static_cast<u8>(upper[k])) return false;
  return true;
}

Bytes BaseName(Bytes name) {
  // The file-name part: after the last NUL, ':' or '\', at most 64 bytes.
  u16 start = name.size;
  while (start > 0 && name[start - 1] != '\0' && name[start - 1] != ':' && name[start - 1] != '\\') --start;
  Bytes part = name.From(start).First(64);
  u16 dot = 0;
  while (dot < part.size && part[dot] != '.') ++dot;
  if (dot == 0) return name;
  return part.First(dot);
}

void EnvValue(Bytes name, TextBuffer<255>& value) {
  value.Clear();
  // The environment block: "NAME=value" entries, each ended by a NUL, the
  // block by an empty entry.
  const FarAddress psp = static_cast<FarAddress>(dos::ProgramSegment()) << 4;
  FarAddress at = static_cast<FarAddress>(FarWord(psp + 0x2C)) << 4;
  if (at == 0) return;
  for (u16 guard = 0; guard < 0x8000; ++guard) {
    if (FarByte(at) == 0) return;
    bool matches = true;
    for (u16 k = 0; k < name.size; ++k)
      if (FarByte(at + k) != static_cast<u8>(name[k])) {
        matches = false;
        break;
      }
    if (matches && FarByte(at + name.size) == '=') {
      for (FarAddress v = at + name.size + 1; FarByte(v) != 0; ++v)
        value.Append(static_cast<char>(FarByte(v)));
      return;
    }
    while (FarByte(at) != 0) ++at;
    ++at;
  }
}

u32 HashOf(Bytes text) {
  u32 hash = 2166136261u;
  for (u16 k = 0; k < text.size; ++k) {
    hash ^= static_cast<u8>(text[k]);
    hash *= 16777619u;
  }
  return hash;
}
