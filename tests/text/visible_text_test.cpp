#include "text/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes a terminal could act on become "\xNN"; text it only shows stays.
TEST(VisibleText, EscapesEveryByteATerminalCouldTakeAsAControl) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"C:/RA/FILES/", "C:/RA/FILES/"},
      {"\x1b]2;owned\x07", "\\x1B]2;owned\\x07"},  // set the window title
      {std::string("a\0b\t\r\n\x7f", 7), "a\\x00b\\x09\\x0D\\x0A\\x7F"},
      {"\x9b"
       "31m",
       "\\x9B31m"},  // the 8-bit CSI
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},  // the same as UTF-8, U+009B
      {"\xc2\x85\xc2\x9f", "\\xC2\\x85\\xC2\\x9F"},
      // Well-formed UTF-8 outside the C1 range passes whole.
      {"\xc2\xa0\xc3\xa9t\xc3\xa9", "\xc2\xa0\xc3\xa9t\xc3\xa9"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", "\xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"},
      // Overlong forms (of ESC and of CSI), a surrogate, a value past
      // U+10FFFF, cut-off sequences and stray bytes are escaped byte by byte.
      {"\xc0\x9b", "\\xC0\\x9B"},
      {"\xe0\x80\x9b", "\\xE0\\x80\\x9B"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"\xe2\x82", "\\xE2\\x82"},
      {"\xe2\x82x", "\\xE2\\x82x"},
      {"\x81"
       "ber.zip \xff",
       "\\x81ber.zip \\xFF"},  // code page 437 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(qb::VisibleText(c.bytes), c.shown) << c.shown;
}

}  // namespace
