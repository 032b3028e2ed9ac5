#include "text/visible_text.h"

#include <cstddef>

namespace qb {
namespace {

bool Continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of two bytes or more at `at`
// that does not encode a C1 control, or 0.
std::size_t Utf8Length(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
  const unsigned char lead = byte(0);
  const std::size_t left = bytes.size() - at;
  // The bounds of the second byte narrow for the leads whose shortest forms,
  // surrogates or values past U+10FFFF would otherwise pass.
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || left < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (!Continuation(byte(k))) return 0;
  return length;
}

}  // namespace

std::string VisibleText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string visible;
  visible.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c >= 0x20 && c < 0x7F) {
      visible += static_cast<char>(c);
      ++at;
    } else if (const std::size_t length = c >= 0x80 ? Utf8Length(bytes, at) : 0; length != 0) {
      visible.append(bytes.substr(at, length));
      at += length;
    } else {
      visible += "\\x";
      visible += kHex[c >> 4];
      visible += kHex[c & 0x0F];
      ++at;
    }
  }
  return visible;
}

}  // namespace qb
