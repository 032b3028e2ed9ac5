// The byte functions the compiler may call on its own, and a view of bytes.
#pragma once

#include "runtime/types.h"

extern "C" {
void* memcpy(void* to, const void* from, usize count);
void* memmove(void* to, const void* from, usize count);
void* memset(void* to, int value, usize count);
int memcmp(const void* a, const void* b, usize count);
}

// A run of bytes in the program's segment, not owned.
struct Bytes {
  const char* data = nullptr;
  u16 size = 0;

  constexpr Bytes() = default;
  constexpr Bytes(const char* d, u16 n) : data(d), size(n) {}
  template <usize N>
  constexpr Bytes(const char (&text)[N]) : data(text), size(static_cast<u16>(N - 1)) {}

  constexpr char operator[](u16 k) const { return data[k]; }
  constexpr bool empty() const { return size == 0; }
  Bytes From(u16 k) const {
    return k >= size ? Bytes(data + size, 0) : Bytes(data + k, static_cast<u16>(size - k));
  }
  Bytes First(u16 n) const { return n >= size ? *this : Bytes(data, n); }
};

inline bool operator==(Bytes a, Bytes b) {
  return a.size == b.size && memcmp(a.data, b.data, a.size) == 0;
}
