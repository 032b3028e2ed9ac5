/*
 * Checks the text helpers, mostly through tables of input and expected output: cutting, padding,
 * splitting file names, upper-casing and looking up environment entries. Strings are bytes, may
 * contain NUL, and have their accented letters in code page 437. Results are generally cut to 255
 * bytes, but a path given its trailing delimiter is not.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "text/text.h"

namespace {

using qb::ShortString;

// The cut keeps the front: 250 letters and "BCDEFGH" leave room for five more, "BCDEF". A limit
// longer than the text adds nothing.
TEST(ShortString, CappedStopsAt255) {
  const std::string long_text(300, 'x');
  EXPECT_EQ(qb::Capped(long_text), std::string(255, 'x'));
  EXPECT_EQ(qb::Capped("C:\\RA\\", 3), "C:\\");
  EXPECT_EQ(qb::Capped("AB", 12), "AB");
  EXPECT_EQ(qb::Capped(std::string(250, 'a') + "BCDEFGH"), std::string(250, 'a') + "BCDEF");
  EXPECT_EQ(qb::Capped(long_text + "B"), std::string(255, 'x'));
  EXPECT_EQ(qb::Capped("FDB3"), "FDB3");
}

// One row per call: the function, its argument and the expected result.
struct TextCase {
  const char* function;
  // A std::function, since the table mixes plain functions, a lambda and the closures Pad makes.
  std::function<ShortString(const std::string&)> apply;
  std::string input;
  std::string expected;
};

// Fixes the width so that a padding function fits the table's one-argument column. Both values are
// captured by copy because the closure outlives this call.
auto Pad(ShortString (*pad)(std::string_view, std::size_t), std::size_t width) {
  return [pad, width](const std::string& s) { return pad(s, width); };
}

// FileNamePart keeps what follows the last backslash, colon or NUL, at most 64 bytes; a forward
// slash does not split. BaseNamePart then stops at the first dot, so "DIR.X/FOO.ZIP" gives "DIR".
// WithTrailingDelimiter adds "/" unless the text is empty or already ends in a slash of either
// kind, a colon or NUL. Inputs with a NUL need the length constructor, as a plain literal would
// end there.
TEST(TextFunctions, TableOfCases) {
  const auto number = [](const std::string& s) { return qb::NumberText(std::stoi(s)); };
  const TextCase cases[] = {
      {"NumberText", number, "0", "0"},
      {"NumberText", number, "-5", "-5"},
      {"NumberText", number, "65535", "65535"},
      {"NumberText", number, "-2147483648", "-2147483648"},
      {"PadLeft", Pad(qb::PadLeft, 5), "ABC", "  ABC"},
      {"PadLeft", Pad(qb::PadLeft, 6), "7", "     7"},
      {"PadLeft", Pad(qb::PadLeft, 2), "12345", "12345"},
      {"PadLeft", Pad(qb::PadLeft, 50), std::string(60, 'n'), std::string(60, 'n')},
      {"PadLeft", Pad(qb::PadLeft, 0), "", ""},
      // Padded, then cut to 255 bytes like every text: the blanks stay, the text goes.
      {"PadLeft", Pad(qb::PadLeft, 300), "x", std::string(255, ' ')},
      {"FileNamePart", qb::FileNamePart, "C:\\RA\\FILES\\FOO.ZIP", "FOO.ZIP"},
      {"FileNamePart", qb::FileNamePart, "A:B", "B"},
      {"FileNamePart", qb::FileNamePart, "DIR/FOO.ZIP", "DIR/FOO.ZIP"},
      {"FileNamePart", qb::FileNamePart, std::string("X\0NAME", 6), "NAME"},
      {"FileNamePart", qb::FileNamePart, "C:\\RA\\", ""},
      {"FileNamePart", qb::FileNamePart, std::string(70, 'f'), std::string(64, 'f')},
      {"BaseNamePart", qb::BaseNamePart, "FOO.ZIP", "FOO"},
      {"BaseNamePart", qb::BaseNamePart, "FOO.TAR.GZ", "FOO"},
      {"BaseNamePart", qb::BaseNamePart, "FOO", "FOO"},
      {"BaseNamePart", qb::BaseNamePart, ".PROFILE", ""},
      {"BaseNamePart", qb::BaseNamePart, "C:\\A.B\\FOO.ZIP", "FOO"},
      {"BaseNamePart", qb::BaseNamePart, "DIR.X/FOO.ZIP", "DIR"},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, "", ""},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, "C:", "C:"},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, "C:\\RA\\", "C:\\RA\\"},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, "/bbs/ra/", "/bbs/ra/"},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, std::string("RA\0", 3), std::string("RA\0", 3)},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, "/bbs/ra", "/bbs/ra/"},
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, "C:\\RA", "C:\\RA/"},
      // Host paths are never cut.
      {"WithTrailingDelimiter", qb::WithTrailingDelimiter, std::string(255, 'p'),
       std::string(255, 'p') + "/"},
      {"UpperString", qb::UpperString, "noext", "NOEXT"},
      {"UpperString", qb::UpperString, "a/z{`@", "A/Z{`@"},
      {"UpperString", qb::UpperString, "\x81\x82\x84\xa4\x80\xa5\xa6\xe1",
       "\x9a\x45\x8e\xa5\x80\xa5\xa6\xe1"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.apply(c.input), c.expected) << c.function << "(\"" << c.input << "\")";
  }
}

TEST(TextFunctions, UpperCharFollowsTheDefaultTable) {
  // Indexed by the character minus 0x80, with 38 entries up to 0xA5. Some accented letters lose
  // their accent: 0x82 is entry 2, 0x45, a plain "E".
  const unsigned char table[38] = {0x80, 0x9A, 0x45, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45,
                                   0x45, 0x49, 0x49, 0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F,
                                   0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D,
                                   0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};
  // An int, because an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    unsigned char expected = static_cast<unsigned char>(c);
    if (c >= 'a' && c <= 'z') expected = static_cast<unsigned char>(c - 32);
    if (c >= 0x80 && c <= 0xA5) expected = table[c - 0x80];
    EXPECT_EQ(qb::UpperChar(static_cast<unsigned char>(c)), expected) << "character " << c;
  }
}

// The name asked for is upper-cased, but the entries are compared as they stand: "ra" passes over
// "ra=/lower" and takes the first "RA=". The whole key has to match, so neither "R" nor "RAX" is
// mistaken for it, and trailing equals signs in the name are ignored.
TEST(TextFunctions, EnvValueFindsTheFirstEntryByItsUpperCaseKey) {
  const std::string long_value(300, 'v');
  const std::string long_name(40, 'N');
  // The name is cut to 31 bytes before the search, so forty N's find the entry whose key has 31.
  const std::string long_entry = std::string(31, 'N') + "=" + "cut name";
  // Holds a pointer into long_entry, which must stay alive and unchanged while the block is used.
  // The null pointer ends the block.
  const char* const environment[] = {"PATH=/bin",  "ra=/lower", "RAX=/other",       "RA=/bbs/ra",
                                     "RA=/second", "EMPTY=",    long_entry.c_str(), nullptr};
  const std::string long_environment_entry = "BIG=" + long_value;
  const char* const big[] = {long_environment_entry.c_str(), nullptr};

  const struct {
    std::string name;
    const char* const* environment;
    std::string expected;
  } cases[] = {
      {"RA", environment, "/bbs/ra"},
      {"ra", environment, "/bbs/ra"},
      {"RA==", environment, "/bbs/ra"},
      {"Path", environment, "/bin"},
      {"EMPTY", environment, ""},
      {"MISSING", environment, ""},
      {"R", environment, ""},
      {long_name, environment, "cut name"},
      {"BIG", big, std::string(255, 'v')},
  };
  for (const auto& c : cases) EXPECT_EQ(qb::EnvValue(c.name, c.environment), c.expected) << c.name;

  // A name stored in lower case is never found.
  const char* const lower_only[] = {"ra=/lower", nullptr};
  EXPECT_EQ(qb::EnvValue("ra", lower_only), "");
}

}  // namespace
