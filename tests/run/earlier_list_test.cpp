// Reading an earlier run's JSON list for --since: the names it listed, what
// it says of its run, the reason when a document is no such list, and what a
// run compares with.
#include "run/earlier_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dupelist/dupe_list.h"
#include "dupelist/earlier_names.h"

namespace {

// Decoys sit under the other members: an area name, a skipped path and a gone name must not be
// taken for duplicates. The second duplicate has "name" after "other_areas", so the order of
// members within an object must not matter either. The document says "complete":false and is still
// read without a reason, because judging whether it is whole is left to CompareWith.
TEST(EarlierList, TakesTheNamesOfTheDuplicates) {
  const std::string document =
      R"({"program":"quellbrand","version":"2.0.0","complete":false,"end":null,"exit_status":null,)"
      R"("areas":[{"number":1,"name":"Uploads"}],"skipped":[{"number":2,"path":"Idx/FDB2.Idx"}],)"
      R"("duplicates":[{"name":"FOO.ZIP","first_area":1,"other_areas":[3,3,4]},)"
      R"({"other_areas":[],"name":"\u263aB.TXT","first_area":2,"new":true},{"name":"FOO.ZIP","first_area":5}],)"
      R"("gone":["OLD.ZIP"],"tally":4})";
  qb::EarlierDocument earlier;
  ASSERT_EQ(qb::ReadEarlierList(document, earlier), "");
  qb::EarlierNames& names = earlier.listed;
  EXPECT_EQ(names.Size(), 2u);  // a name listed twice counts once
  EXPECT_TRUE(names.Has("FOO.ZIP"));
  EXPECT_TRUE(
      names.Has("\u263A"
                "B.TXT"));
  // The first, second and fourth stand in the document outside "duplicates"; "foo.zip" shows that
  // Has tells letter case apart.
  for (const char* other : {"Uploads", "OLD.ZIP", "foo.zip", "Idx/FDB2.Idx"}) EXPECT_FALSE(names.Has(other));

  // The names that no line of the list holds now, in the earlier order.
  names.Add("ZAP.ARJ");
  // The line holds the name as the board's bytes, while the earlier names are Unicode text. Byte 1
  // must count as U+263A, its code page 437 picture, or the smiling name would wrongly be reported
  // as gone.
  qb::DupeList list;
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // the B would be read as part of it.
  list.Lines.push_back(
      {"\x01"
       "B.TXT",
       1,
       0,
       {}});
  EXPECT_EQ(qb::GoneNames(list.Lines, names), (std::vector<std::string_view>{"FOO.ZIP", "ZAP.ARJ"}));
}

// The parse errors cover empty, cut short and non-UTF-8 input; the other cases are valid JSON of
// the wrong shape. A "name" holding a number is reported as not a text, but one holding an object
// as missing. A "duplicates" array nested in an area does not stand in for the one at the top.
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
      {R"({"program":"quellbrand","duplicates":[],"baseline":"A"})", "\"baseline\" is not an array"},
      {R"({"program":"quellbrand","duplicates":[],"baseline":{"A":1}})", "\"baseline\" is not an array"},
      {R"({"program":"quellbrand","duplicates":[],"baseline":["A",7]})", "a \"baseline\" name is not a text"},
      {R"({"program":"quellbrand","duplicates":[],"baseline":[["A"]]})", "a \"baseline\" name is not a text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    // A fresh document for each case keeps names taken before a refusal out of the next one.
    qb::EarlierDocument earlier;
    const std::string reason = qb::ReadEarlierList(c.document, earlier);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // whatever detail follows the prefix is left open.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  }
}

// What a run compares with: the names of a list that is whole, else the
// baseline the document carries, else nothing, with the line that says why.
TEST(EarlierList, ComparesOnlyWithAWholeList) {
  // The pieces are joined into one object, so their commas matter: head and skipped end with one,
  // baseline begins with one, listed has none, and each case adds the closing brace.
  const std::string head = R"({"program":"quellbrand","version":"2.0.0",)";
  const std::string listed = R"("duplicates":[{"name":"NOW.ZIP"}])";
  const std::string skipped = R"("skipped":[{"number":2,"path":"Idx/FDB2.Idx"}],)";
  const std::string baseline = R"(,"baseline":["THEN.ZIP","ALSO.ZIP"])";
  const std::string nothing_finished = "quellbrand: no comparison with 'old.json': its run did not finish\n";
  const struct {
    std::string document;
    std::vector<std::string_view> names;  // compared with; none: `nothing` says why
    // Empty when there is a comparison, even with zero names: "baseline":[] gives no names and no
    // reason, which differs from having no baseline at all.
    std::string nothing;
  } cases[] = {
      {head + R"("complete":true,"skipped":[],)" + listed + "}", {"NOW.ZIP"}, ""},
      {head + R"("complete":true,"skipped":[],)" + listed + baseline + "}", {"NOW.ZIP"}, ""},
      {head + R"("complete":false,"end":null,"skipped":[],)" + listed + "}", {}, nothing_finished},
      {head + R"("complete":false,"end":"signal",)" + listed + baseline + "}", {"THEN.ZIP", "ALSO.ZIP"}, ""},
      {head + R"("complete":false,)" + listed + R"(,"baseline":[]})", {}, ""},
      {head + listed + "}", {}, nothing_finished},  // says nothing of its end
      {head + R"("complete":true,)" + skipped + listed + "}",
       {},
       "quellbrand: no comparison with 'old.json': its run could not read every area\n"},
      {head + R"("complete":true,)" + skipped + listed + baseline + "}", {"THEN.ZIP", "ALSO.ZIP"}, ""},
      // Members in another order, and "complete" elsewhere than at the top, read alike.
      {head + listed + R"(,"areas":[{"complete":false}],"complete":true})", {"NOW.ZIP"}, ""},
      {head + R"("complete":true,"areas":[{"skipped":[1]}],)" + listed + "}", {"NOW.ZIP"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    qb::EarlierDocument earlier;
    ASSERT_EQ(qb::ReadEarlierList(c.document, earlier), "");
    // The document is handed over here, so from this point the names are reached only through the
    // result.
    const qb::SinceList since = qb::CompareWith("old.json", std::move(earlier));
    EXPECT_EQ(since.nothing, c.nothing);
    // Without a comparison the names pointer is null, and the reason comes back unchanged even
    // though this run is whole on both counts.
    if (!c.nothing.empty()) {
      EXPECT_EQ(since.names, nullptr);
      EXPECT_EQ(qb::NoComparisonLine(since, true, true), c.nothing);
      continue;
    }
    ASSERT_NE(since.names, nullptr);
    // Views are enough, as the result that holds the names outlives this vector. THEN.ZIP is
    // expected before ALSO.ZIP, so the document's order is kept and not sorted.
    std::vector<std::string_view> names;
    since.names->ForEach([&](std::string_view name) { names.push_back(name); });
    EXPECT_EQ(names, c.names);
    // This run's own list must be whole too.
    EXPECT_EQ(qb::NoComparisonLine(since, true, true), "");
    // The first flag says whether this run finished, the second whether it could read every area;
    // each one false gives its own line.
    EXPECT_EQ(qb::NoComparisonLine(since, false, true),
              "quellbrand: no comparison with 'old.json': this run did not finish\n");
    EXPECT_EQ(qb::NoComparisonLine(since, true, false),
              "quellbrand: no comparison with 'old.json': this run could not read every area\n");
  }
  // The file name is quoted with its escape byte shown as \x1B, so the line stays printable.
  EXPECT_EQ(qb::NoComparisonLine(qb::FirstNight("new\x1b.json"), true, true),
            "quellbrand: no comparison with 'new\\x1B.json': there is none yet, the first night\n");
  // Both flags are false here, yet nothing is said, since no comparison was asked for.
  EXPECT_EQ(qb::NoComparisonLine(qb::SinceList{}, false, false), "");  // no --since
}

}  // namespace
