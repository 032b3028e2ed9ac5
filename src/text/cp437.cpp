/*
 * Turns code page 437 bytes into Unicode glyphs and their UTF-8. Two code point tables and a few
 * fixed cases give each byte its glyph, and the compiler encodes all 256 into one table. The text
 * functions copy printable ASCII straight through and take other bytes from that table; the
 * distinct form replaces the zero byte first.
 */
#include "text/cp437.h"

#include <array>

namespace qb {
namespace {

constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

// Indexed by the byte less 0x80. An entry must stay below 0x10000, as Encode has no four-byte
// form, and repeat no other glyph, or distinct texts could read alike.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

struct Utf8Glyph {
  char bytes[3] = {};
  std::uint8_t length = 0;
};

// Picks the shortest form that holds the code: 0x263A is past 0x7FF, so it becomes E2 98 BA, from
// its top 4, middle 6 and low 6 bits.
constexpr Utf8Glyph Encode(char32_t code) {
  Utf8Glyph glyph;
  if (code < 0x80) {
    glyph.bytes[0] = static_cast<char>(code);
    glyph.length = 1;
  } else if (code < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    glyph.length = 2;
  } else {
    glyph.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    glyph.length = 3;
  }
  return glyph;
}

// `c` must be below 256, or kHigh is read past its end. 0x7F is tested before the ASCII range,
// which would otherwise return it as a control character.
constexpr char32_t GlyphOf(unsigned c) {
  if (c < 0x20) return kLow[c];
  if (c == 0x7F) return 0x2302;
  if (c < 0x80) return c;
  return kHigh[c - 0x80];
}

constexpr std::array<Utf8Glyph, 256> MakeTable() {
  std::array<Utf8Glyph, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = Encode(GlyphOf(c));
  return table;
}

constexpr std::array<Utf8Glyph, 256> kUtf8 = MakeTable();

}  // namespace

char32_t Cp437Glyph(std::uint8_t c) {
  return GlyphOf(c);
}

// The view points into the static table, so it stays valid for the whole run, but no NUL is sure
// to follow it.
std::string_view Cp437Utf8(std::uint8_t c) {
  return {kUtf8[c].bytes, kUtf8[c].length};
}

std::string Utf8FromCp437(std::string_view text) {
  std::string utf8;
  // A lower bound: each byte gives one to three, so text with many glyphs still grows the string.
  utf8.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
      utf8.push_back(c);
    } else {
      utf8.append(Cp437Utf8(static_cast<std::uint8_t>(c)));
    }
  }
  return utf8;
}

// Adds after what `out` already holds; `text` must not view `out`, whose bytes may move as it
// grows.
void AppendDistinctUtf8FromCp437(std::string_view text, std::string& out) {
  // The table gives 0x00 and 0x20 the same U+0020, so without this "A\0" and "A " would come out
  // equal.
  static constexpr std::string_view kNull = "\u2400";
  for (char c : text) {
    // Unsigned before it serves as an index: where char is signed, bytes from 0x80 up would be
    // negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else if (byte == 0) {
      out.append(kNull);
    } else {
      out.append(kUtf8[byte].bytes, kUtf8[byte].length);
    }
  }
}

std::string DistinctUtf8FromCp437(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  AppendDistinctUtf8FromCp437(text, utf8);
  return utf8;
}

}  // namespace qb
