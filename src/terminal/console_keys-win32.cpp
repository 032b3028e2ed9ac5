/*
 * Turns a key press into one code or a pair, chosen in the order ESC, character, scan code, and
 * appends it once per repeat.
 */
#include "terminal/console_keys-win32.h"

#include <algorithm>

namespace qb {
namespace {

bool ModifierOnly(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

// The code page 437 byte of `character`, or -1.
int Cp437Byte(wchar_t character) {
  char byte = 0;
  BOOL defaulted = FALSE;
  constexpr UINT kOemUnitedStates = 437;
  // Without best-fit mapping a character missing from the code page sets `defaulted` instead of
  // becoming a lookalike.
  if (WideCharToMultiByte(kOemUnitedStates, WC_NO_BEST_FIT_CHARS, &character, 1, &byte, 1, nullptr,
                          &defaulted) != 1 ||
      defaulted) {
    return -1;
  }
  // The unsigned cast keeps bytes from 128 up positive, distinct from the -1 of a failure.
  return static_cast<unsigned char>(byte);
}

}  // namespace

void AppendDosKeys(const KEY_EVENT_RECORD& event, std::deque<int>& keys) {
  if (!event.bKeyDown || ModifierOnly(event.wVirtualKeyCode)) return;
  int first = 0;
  int second = -1;
  if (event.wVirtualKeyCode == VK_ESCAPE) {
    first = 27;
  } else if (event.uChar.UnicodeChar != 0) {
    first = Cp437Byte(event.uChar.UnicodeChar);
    if (first < 0) return;
  } else {
    if (event.wVirtualScanCode == 0) return;
    second = event.wVirtualScanCode & 0xFF;
  }
  // A repeat count of 0 still gives one key; scan code 72 repeated twice gives 0, 72, 0, 72.
  for (WORD n = 0; n < std::max<WORD>(event.wRepeatCount, 1); ++n) {
    keys.push_back(first);
    if (second >= 0) keys.push_back(second);
  }
}

}  // namespace qb
