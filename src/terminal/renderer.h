// Turns the screen's cells into ECMA-48 bytes for a terminal: 16-colour SGR,
// each cell's code page 437 byte as its UTF-8 glyph, and only the cells that
// changed since the last frame.
#pragma once

#include <string>

#include "terminal/screen_backend.h"

namespace qb {

struct RenderOptions {
  // The terminal's size: only the top-left part that fits is drawn.
  int rows = kScreenRows;
  int columns = kScreenColumns;
  bool colour = true;  // false under NO_COLOR: layout and blink only
};

// Appends to `out` the bytes that bring a terminal showing `previous` to
// showing `current`. With no `previous` the terminal is cleared and every cell
// drawn from the top-left corner. Nothing is appended when nothing changed;
// otherwise the frame is one synchronized update with the cursor hidden.
void RenderFrame(const ScreenCells* previous, const ScreenCells& current, const RenderOptions& options,
                 std::string& out);

// SGR 0 and then the attribute's colours and blink, e.g. "\x1b[0;97;41m" for 0x4F.
void AppendAttribute(std::uint8_t attribute, bool colour, std::string& out);

}  // namespace qb
