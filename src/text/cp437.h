// Code page 437 bytes as the glyphs they show on a PC screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// The Unicode code point of the glyph byte `c` shows in a text-mode cell. The
// control bytes 0x01 to 0x1F and 0x7F have their glyphs (☺ … ▼, ⌂); 0x00 shows
// as a blank and 0xFF as a no-break space.
char32_t Cp437Glyph(std::uint8_t c);

// The glyph of `c` encoded in UTF-8 (one to three bytes).
std::string_view Cp437Utf8(std::uint8_t c);

// Code page 437 text as the UTF-8 of the glyphs the screen shows for it, so no
// control character is left.
std::string Utf8FromCp437(std::string_view text);
// The same with one character of its own for every byte: 0x00, which the
// screen shows as a blank, is U+2400 (the symbol for null), so that no two
// stored names read alike.
std::string DistinctUtf8FromCp437(std::string_view text);
// Appends it to `out`.
void AppendDistinctUtf8FromCp437(std::string_view text, std::string& out);

}  // namespace qb
