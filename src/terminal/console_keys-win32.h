// Key events of the Windows console as DOS key codes.
#pragma once

#include <windows.h>

#include <deque>

namespace qb {

// Appends the codes of one key event: nothing for a release or a lone
// modifier key; 27 for ESC (known by its virtual-key code, whatever character
// the layout gives it); a key with a character gives the character's code
// page 437 byte (one with no such byte gives nothing); a key without one (the
// cursor, editing and function keys) gives 0 and then its scan code, which
// the console reports as the PC's keyboard does. Each as often as the event
// repeats it.
void AppendDosKeys(const KEY_EVENT_RECORD& event, std::deque<int>& keys);

}  // namespace qb
