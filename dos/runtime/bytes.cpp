// String instructions rather than loops, so that the compiler cannot turn a
// loop back into a call of the very function it is in.
#include "runtime/bytes.h"

extern "C" {

void* memcpy(void* to, const void* from, usize count) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(count) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, usize count) {
  if (to <= from || static_cast<const char*>(from) + count <= static_cast<char*>(to))
    return memcpy(to, from, count);
  // Backwards, from the last byte.
  char* d = static_cast<char*>(to) + count - 1;
  const char* s = static_cast<const char*>(from) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
  return to;
}

void* memset(void* to, int value, usize count) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, usize count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (usize k = 0; k < count; ++k)
    if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
  return 0;
}
}
