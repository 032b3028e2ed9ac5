// Reading an earlier run's JSON list for --since: the names it listed, and
// the reason when a document is no such list.
#include "run/earlier_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "dupelist/earlier_names.h"

namespace {

TEST(EarlierList, TakesTheNamesOfTheDuplicates) {
  const std::string document =
      R"({"program":"quellbrand","version":"2.0.0","complete":false,"end":null,"exit_status":null,)"
      R"("areas":[{"number":1,"name":"Uploads"}],"skipped":[{"number":2,"path":"Idx/FDB2.Idx"}],)"
      R"("duplicates":[{"name":"FOO.ZIP","first_area":1,"other_areas":[3,3,4]},)"
      R"({"other_areas":[],"name":"\u263aB.TXT","first_area":2,"new":true},{"name":"FOO.ZIP","first_area":5}],)"
      R"("gone":["OLD.ZIP"],"tally":4})";
  qb::EarlierNames names;
  ASSERT_EQ(qb::ReadEarlierList(document, names), "");
  EXPECT_EQ(names.Size(), 2u);  // a name listed twice counts once
  EXPECT_TRUE(names.Has("FOO.ZIP"));
  EXPECT_TRUE(
      names.Has("\u263A"
                "B.TXT"));
  // An area's name, a "gone" name and a skipped path are texts outside "duplicates", and foo.zip
  // differs from a listed name in letter case alone.
  for (const char* other : {"Uploads", "OLD.ZIP", "foo.zip", "Idx/FDB2.Idx"}) EXPECT_FALSE(names.Has(other));

  // The names that no line of the list holds now, in the earlier order.
  names.Add("ZAP.ARJ");
  qb::DupeList list;
  // The list holds the name as a code page 437 byte, 0x01, which has to match the U+263A read from
  // the document. The literal is split because B is a hex digit and would otherwise be taken into
  // the \x escape.
  list.Lines.push_back(
      {"\x01"
       "B.TXT",
       1,
       0,
       {}});
  // The names hold FOO.ZIP, the U+263A one and ZAP.ARJ; the single line accounts for the second,
  // which leaves the first and last.
  EXPECT_EQ(qb::GoneNames(list.Lines, names), (std::vector<std::string_view>{"FOO.ZIP", "ZAP.ARJ"}));
}

TEST(EarlierList, ADocumentThatIsNoListIsRefusedWithTheReason) {
  const struct {
    const char* document;
    const char* reason;  // how the reason begins
  } cases[] = {
      {"", "parse error at line 1"},
      {"earlier list", "parse error at line 1"},
      {R"({"program":"quellbrand","duplicates":[{"name":"A"})", "parse error at line 1"},  // cut short
      {"[]", "not a JSON object"},
      {R"("quellbrand")", "not a JSON object"},
      {R"({"duplicates":[]})", "no \"program\":\"quellbrand\""},
      {R"({"program":"other","duplicates":[]})", "no \"program\":\"quellbrand\""},
      {R"({"program":"quellbrand"})", "no \"duplicates\" array"},
      {R"({"program":"quellbrand","areas":[{"duplicates":[]}]})", "no \"duplicates\" array"},
      {R"({"program":"quellbrand","duplicates":{"name":"A"}})", "\"duplicates\" is not an array"},
      {R"({"program":"quellbrand","duplicates":"A"})", "\"duplicates\" is not an array"},
      {R"({"program":"quellbrand","duplicates":["A"]})", "a duplicate is not an object"},
      {R"({"program":"quellbrand","duplicates":[["A"]]})", "a duplicate is not an object"},
      {R"({"program":"quellbrand","duplicates":[{"first_area":1}]})", "a duplicate has no \"name\""},
      {R"({"program":"quellbrand","duplicates":[{"name":7}]})", "a duplicate's \"name\" is not a text"},
      {R"({"program":"quellbrand","duplicates":[{"name":{"a":"B"}}]})", "a duplicate has no \"name\""},
      {"{\"program\":\"quellbrand\",\"duplicates\":[{\"name\":\"\xFF\"}]}",
       "parse error at line 1"},  // not UTF-8
  };
  // A document that breaks several rules gets one reason: a list cut short is a parse error even
  // though its "program" is right.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    qb::EarlierNames names;
    const std::string reason = qb::ReadEarlierList(c.document, names);
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  }
}

}  // namespace
