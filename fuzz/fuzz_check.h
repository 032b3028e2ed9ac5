// A failed invariant in a fuzz target: say what and abort, so libFuzzer keeps
// the input and the corpus replay under CTest fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qb::fuzz {

// Called before aborting (fuzz_run moves back out of its scratch directory
// so libFuzzer's artifact lands where it was asked to).
inline void (*g_before_abort)() = nullptr;

// Bytes shown with control and high bytes as \xNN, for messages.
inline std::string Escaped(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n  %s\n", file, line, condition, detail.c_str());
  if (g_before_abort != nullptr) g_before_abort();
  std::abort();
}

}  // namespace qb::fuzz

#define FUZZ_CHECK(condition, detail)                                                        \
  do {                                                                                       \
    if (!(condition)) ::qb::fuzz::Fail(__FILE__, __LINE__, #condition, std::string(detail)); \
  } while (false)
