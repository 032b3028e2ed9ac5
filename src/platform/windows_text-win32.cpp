/*
 * Converts between code page 437 and UTF-16, writing into a string sized beforehand and then cut
 * to the length the system call reports.
 */
#include "platform/windows_text.h"

#include <windows.h>

namespace qb {
namespace {

constexpr UINT kOemUnitedStates = 437;

}  // namespace

std::wstring WideFromCp437(std::string_view bytes) {
  // The conversion call treats a length of zero as an error, so empty input is answered here.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // Every byte is one UTF-16 unit in code page 437.
  std::wstring text(bytes.size(), L'\0');
  const int made = MultiByteToWideChar(kOemUnitedStates, 0, bytes.data(), size, text.data(), size);
  // A failed call reports 0, which leaves an empty string rather than one full of NULs.
  text.resize(static_cast<std::size_t>(made > 0 ? made : 0));
  return text;
}

std::string Cp437FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::string bytes(text.size(), '\0');
  const int made = WideCharToMultiByte(kOemUnitedStates, WC_NO_BEST_FIT_CHARS, text.data(), size,
                                       bytes.data(), size, "?", nullptr);
  bytes.resize(static_cast<std::size_t>(made > 0 ? made : 0));
  return bytes;
}

}  // namespace qb
