#include "text/name_patterns.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/wildcard.h"

namespace {

// Every text of up to `length` pieces of `pieces`.
std::vector<std::string> Texts(const std::vector<std::string>& pieces, std::size_t length) {
  std::vector<std::string> texts = {""}, last = {""};
  for (std::size_t n = 0; n < length; ++n) {
    std::vector<std::string> next;
    for (const std::string& text : last)
      for (const std::string& piece : pieces) next.push_back(text + piece);
    texts.insert(texts.end(), next.begin(), next.end());
    last = std::move(next);
  }
  return texts;
}

// However a pattern is found (looked up without wildcards, by a byte at a
// place from either end, tried in turn), a list matches what one of its
// patterns matches.
TEST(NamePatterns, AListMatchesWhatAnyOfItsPatternsMatches) {
  std::vector<std::string> patterns = Texts({"a", "B", ".", "?", "*", "\x81"}, 4);
  patterns.erase(patterns.begin());  // the options take no empty pattern
  // Bytes at the last place that is looked at, and at the first that is not.
  for (const char* pattern : {"???????A*", "????????A*", "*A???????", "*A????????", "A*b?????", "*\x9A"})
    patterns.emplace_back(pattern);
  std::vector<std::string> names = Texts({"a", "A", "b", ".", "\x81"}, 4);
  for (const char* name : {"xxxxxxxA", "xxxxxxxxA", "Axxxxxxx", "Axxxxxxxx", "abxxxxx", "abxxxxxx", "\x81"})
    names.emplace_back(name);

  for (const std::string& pattern : patterns) {
    const qb::NamePatterns alone({pattern});
    for (const std::string& name : names)
      ASSERT_EQ(alone.Matches(name), qb::MatchesPattern(pattern, name)) << pattern << " / " << name;
  }
  // A list of every fourth pattern from the k-th, wildcards or not.
  for (std::size_t k = 0; k < 4; ++k) {
    std::vector<std::string> some;
    for (std::size_t p = k; p < patterns.size(); p += 4) some.push_back(patterns[p]);
    const qb::NamePatterns list(some);
    for (const std::string& name : names) {
      bool any = false;
      for (const std::string& pattern : some) any = any || qb::MatchesPattern(pattern, name);
      ASSERT_EQ(list.Matches(name), any) << "list " << k << " / " << name;
    }
  }
  EXPECT_TRUE(qb::NamePatterns().Empty());
  EXPECT_FALSE(qb::NamePatterns({"A*"}).Empty());
  EXPECT_FALSE(qb::NamePatterns().Matches("X"));
}

int stop_looks = 0;

// A long list of patterns asks whether to stop every so many of them and ends
// at the first yes; a name that one without wildcards matches asks nothing.
TEST(NamePatterns, ALongListStopsWhenAsked) {
  std::vector<std::string> list(10 * qb::NamePatterns::kPatternsBetweenStopLooks, "*NO*X");
  list.push_back("HIT.ZIP");
  const qb::NamePatterns patterns(list);
  const auto never = [] {
    ++stop_looks;
    return false;
  };
  const auto at_third = [] { return ++stop_looks == 3; };
  stop_looks = 0;
  EXPECT_EQ(patterns.Matches("NONE.ZIP", never), false);
  EXPECT_GE(stop_looks, 10);
  stop_looks = 0;
  EXPECT_EQ(patterns.Matches("NONE.ZIP", at_third), std::nullopt);
  EXPECT_EQ(stop_looks, 3);
  stop_looks = 0;
  EXPECT_EQ(patterns.Matches("hit.zip", never), true);
  EXPECT_EQ(stop_looks, 0);
}

}  // namespace
