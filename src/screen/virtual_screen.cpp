// STUB: replaced by the virtual screen.
#include "screen/virtual_screen.h"

namespace qb {
VirtualScreen::VirtualScreen(std::uint8_t start_attribute) : current_attribute_(start_attribute) {}
void VirtualScreen::ClearScreen() {}
void VirtualScreen::MoveCursor(int, int) {}
void VirtualScreen::SetForeground(int) {}
void VirtualScreen::SetBackground(int) {}
void VirtualScreen::ClearToLineEnd() {}
void VirtualScreen::WriteAt(std::string_view, int, int, std::uint8_t) {}
void VirtualScreen::WriteCentred(std::string_view, int, std::uint8_t) {}
int VirtualScreen::ConsoleWrite(std::string_view) { return 0; }
void VirtualScreen::LineFeed() {}
}  // namespace qb
