// Byte texts and the text functions the parts share: numbers, the upper case
// of the switches, names without their extension, the environment.
#pragma once

#include "runtime/bytes.h"
#include "runtime/types.h"

// A text put together in room of its own. Like a joined ShortString it stops
// at its capacity, silently.
template <u16 N>
class TextBuffer {
 public:
  void Append(Bytes text) {
    for (u16 k = 0; k < text.size && size_ < N; ++k) bytes_[size_++] = text[k];
  }
  void Append(char c) {
    if (size_ < N) bytes_[size_++] = c;
  }
  void AppendPadded(Bytes text, u16 width) {
    Append(text);
    for (u16 n = text.size; n < width; ++n) Append(' ');
  }
  void Clear() { size_ = 0; }
  Bytes View() const { return {bytes_, size_}; }
  u16 Size() const { return size_; }
  // The text ended by a NUL, for DOS (cut at its first NUL byte, as DOS reads it).
  const char* Name() {
    bytes_[size_ < N ? size_ : N] = '\0';
    return bytes_;
  }

 private:
  char bytes_[N + 1];
  u16 size_ = 0;
};

// The decimal digits of n, '-' first when negative.
class NumberDigits {
 public:
  explicit NumberDigits(i64 n);
  Bytes View() const { return {digits_ + start_, static_cast<u16>(sizeof digits_ - start_)}; }

 private:
  char digits_[20];
  u16 start_;
};

// n as exactly three digits, for the report line's code.
void ThreeDigits(u16 n, char out[3]);

u8 UpperChar(u8 c);
bool EqualsUpper(Bytes text, Bytes upper);  // UpperString(text) == upper

// The name's form for matching with extensions ignored: its file-name part
// cut before the first '.', or the name whole when that leaves nothing.
Bytes BaseName(Bytes name);

// The value of the environment variable `name` (upper case, without '='),
// at most 255 bytes; empty when there is none.
void EnvValue(Bytes name, TextBuffer<255>& value);

// FNV-1a, for the hash tables.
u32 HashOf(Bytes text);
