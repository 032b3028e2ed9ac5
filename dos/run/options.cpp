#include "run/options.h"

#include "runtime/dos.h"
#include "runtime/far_memory.h"
#include "text/text.h"

namespace {

// A parameter is examined as its first 79 bytes.
constexpr u16 kParameterCapacity = 79;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The number of a /S switch: decimal within the signed 32-bit range, or '$'
// and at most 32 bits of hexadecimal; an optional sign first.
bool ConvertNumber(Bytes text, i32& number) {
  u16 i = 0;
  while (i < text.size && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  u32 bits = 0;
  if (i < text.size && text[i] == '$') {
    ++i;
    if (i == text.size) return false;
    for (; i < text.size; ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0 || (bits >> 28) != 0) return false;
      bits = (bits << 4) | static_cast<u32>(digit);
    }
  } else {
    if (i == text.size) return false;
    // The magnitude may reach 2^31 only for a negative number.
    const u32 limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < text.size; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      const u32 digit = static_cast<u32>(text[i] - '0');
      if (bits > (limit - digit) / 10) return false;
      bits = bits * 10 + digit;
    }
  }
  if (negative) bits = 0u - bits;
  number = static_cast<i32>(bits);
  return true;
}

void TakeSwitch(RunState& state, Bytes parameter) {
  const Bytes s = parameter.First(kParameterCapacity);
  if (s.empty() || s[0] != '/') return;
  const Bytes rest = s.From(1);
  if (EqualsUpper(rest, "NOEXT")) state.IgnoreExtensions = true;
  if (!rest.empty() && UpperChar(static_cast<u8>(rest[0])) == 'S') {
    // The last /S decides, also when its number is invalid.
    i32 number = 0;
    state.SingleArea =
        ConvertNumber(rest.From(1), number) ? static_cast<u16>(static_cast<u32>(number) & 0xFFFF) : 0;
  }
}

}  // namespace

void ParseOptions(RunState& state) {
  state.SingleArea = 0;
  state.IgnoreExtensions = false;
  // The command tail: a length byte at PSP:80h, then up to 127 bytes.
  char tail[128];
  const FarAddress psp = static_cast<FarAddress>(dos::ProgramSegment()) << 4;
  FarRead(psp + 0x80, tail, sizeof tail);
  u16 length = static_cast<u8>(tail[0]);
  if (length > 127) length = 127;
  const char* text = tail + 1;
  // Parameters are runs of bytes above 0x20; everything else separates them.
  u16 i = 0;
  while (i < length) {
    while (i < length && static_cast<u8>(text[i]) <= 0x20) ++i;
    const u16 start = i;
    while (i<length&& static_cast<u8>(text[i])> 0x20) ++i;
    if (i > start) TakeSwitch(state, Bytes(text + start, static_cast<u16>(i - start)));
  }
}
