/*
 * Checks the wildcard matcher, which compares a pattern with a whole name, and the ASCII
 * upper-casing helper. In both, only the letters a to z change case; other bytes stand for
 * themselves.
 */
#include "text/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A star takes any run of bytes, even none, and a question mark exactly one. "F*O*.Z?P" fails on
// "FBAR.ZIP" because no O follows the F.
TEST(Wildcard, PatternsMatchWholeNamesWithoutRegardToAsciiCase) {
  const struct {
    const char* pattern;
    std::string name;
    bool matches;
  } cases[] = {
      {"README.TXT", "README.TXT", true},
      {"readme.txt", "ReadMe.Txt", true},
      {"README", "README.TXT", false},  // the whole name, not a part
      {"EADME.TXT", "README.TXT", false},
      {"*", "", true},
      {"*", "ANY.ZIP", true},
      {"", "", true},
      {"", "A", false},
      {"?", "", false},
      {"?", "A", true},
      {"??", "A", false},
      {"*.ZIP", "FOO.ZIP", true},
      {"*.ZIP", "FOO.ZIP.BAK", false},
      {"*.ZIP*", "FOO.ZIP.BAK", true},
      {"F*O*.Z?P", "FOOBAR.ZIP", true},
      {"F*O*.Z?P", "FBAR.ZIP", false},
      {"*A*A*A*B", "AAAAAAAAAAAA", false},
      {"*A*A*A*B", "AAAAAAAAAAAB", true},
      {"**?**", "X", true},
      {"*.", "FOO", false},
      {"a\x81*", "A\x81x", true},
      // Only ASCII letters fold: the code page 437 pair u-umlaut / U-umlaut does not.
      {"\x81*", "\x9A.ZIP", false},
      {"[AB].ZIP", "A.ZIP", false},  // brackets are plain bytes
      {"[AB].ZIP", "[ab].zip", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qb::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

// The characters next to both letter ranges catch an off-by-one. Byte 0x81 stays, whereas
// UpperString turns it into 0x9A.
TEST(Wildcard, UpperAsciiLeavesOtherBytesAlone) {
  EXPECT_EQ(qb::UpperAscii("foo.Zip"), "FOO.ZIP");
  EXPECT_EQ(qb::UpperAscii("\x81\xA4{`}~@[z"), "\x81\xA4{`}~@[Z");
}

}  // namespace
