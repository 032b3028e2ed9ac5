// Console key events as the DOS key codes the status screen reads.
#include "terminal/console_keys-win32.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The zeroed record leaves the control key state at 0, so Ctrl-S has to be recognised by its
// character, 19, and not by a modifier flag.
KEY_EVENT_RECORD Key(WORD virtual_key, WORD scan_code, wchar_t character, bool down = true, WORD repeat = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = virtual_key;
  event.wVirtualScanCode = scan_code;
  event.uChar.UnicodeChar = character;
  return event;
}

// A key with a character gives one code; a key without one gives 0 and then its scan code. The
// repeat count multiplies the whole pair: VK_RIGHT held twice becomes 0, 0x4D, 0, 0x4D.
TEST(ConsoleKeys, BecomeDosKeyCodes) {
  const struct {
    const char* title;
    KEY_EVENT_RECORD event;
    std::deque<int> keys;
  } cases[] = {
      {"ESC", Key(VK_ESCAPE, 0x01, 27), {27}},
      {"ESC whatever character the layout gives", Key(VK_ESCAPE, 0x01, 0), {27}},
      {"a letter", Key('A', 0x1E, L'a'), {'a'}},
      {"Enter", Key(VK_RETURN, 0x1C, 13), {13}},
      {"Ctrl-S", Key('S', 0x1F, 19), {19}},
      {"a letter of code page 437", Key(0xDE, 0x28, L'\u00E4'), {0x84}},
      {"a character code page 437 lacks", Key(0, 0x12, L'\u20AC'), {}},
      {"cursor up", Key(VK_UP, 0x48, 0), {0, 0x48}},
      {"F1", Key(VK_F1, 0x3B, 0), {0, 0x3B}},
      {"Delete", Key(VK_DELETE, 0x53, 0), {0, 0x53}},
      {"held and repeated", Key(VK_RIGHT, 0x4D, 0, true, 2), {0, 0x4D, 0, 0x4D}},
      {"released", Key('A', 0x1E, L'a', false), {}},
      {"a modifier alone", Key(VK_SHIFT, 0x2A, 0), {}},
      {"Caps Lock", Key(VK_CAPITAL, 0x3A, 0), {}},
  };
  for (const auto& c : cases) {
    std::deque<int> keys;
    // Codes are appended, so each case starts from an empty queue; a shared one would carry keys
    // over.
    qb::AppendDosKeys(c.event, keys);
    EXPECT_EQ(keys, c.keys) << c.title;
  }
}

}  // namespace
