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
  if (count == 0) return 0;
  const void* x = a;
  const void* y = b;
  bool equal;
  asm volatile("repe cmpsb" : "+S"(x), "+D"(y), "+c"(count), "=@ccz"(equal) : : "memory", "cc");
  if (equal) return 0;
  // The pointers stand one past the first bytes that differ.
  const u8 p = static_cast<const u8*>(x)[-1];
  const u8 q = static_cast<const u8*>(y)[-1];
  return p < q ? -1 : 1;
}
}
