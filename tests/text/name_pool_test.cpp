// The name pool: one id for each distinct byte string, ids that never change
// as the table grows or is made anew for room reserved.
#include "text/name_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qb::NamePool;

TEST(NamePool, EveryDistinctByteStringGetsTheNextIdOnce) {
  NamePool pool;
  // Names that differ only in case, in a byte past the first eight, in a
  // NUL, in their length, or not at all.
  const std::vector<std::string> names = {"FOO.ZIP",
                                          "foo.zip",
                                          "",
                                          "LONGFILENAME1.ZIP",
                                          "LONGFILENAME2.ZIP",
                                          std::string("A\0B", 3),
                                          std::string("A\0C", 3),
                                          "A",
                                          "\x80\xff",
                                          "FOO.ZIP",
                                          ""};
  const std::vector<std::uint32_t> ids = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 2};
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(pool.Intern(names[k]), ids[k]) << k;
    EXPECT_EQ(pool.Name(ids[k]), names[k]) << k;
  }
  EXPECT_EQ(pool.Size(), 9u);
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < 9; ++k) bytes += names[k].size();
  EXPECT_EQ(pool.Bytes(), bytes);
  EXPECT_EQ(pool.Intern("FOO.ZIP", NamePool::Hash("FOO.ZIP")), 0u);
}

// A hundred thousand names take the table through many doublings; every id
// keeps its name, and interning a name again finds the id it had.
TEST(NamePool, IdsStayWhatTheyWereAsTheTableGrows) {
  NamePool pool;
  std::vector<std::string> names;
  for (int k = 0; k < 100000; ++k) names.push_back("F" + std::to_string(k * 7919) + ".ZIP");
  for (std::size_t k = 0; k < names.size(); ++k) ASSERT_EQ(pool.Intern(names[k]), k);
  for (std::size_t k = names.size(); k-- > 0;) {
    ASSERT_EQ(pool.Intern(names[k]), k);
    ASSERT_EQ(pool.Name(static_cast<std::uint32_t>(k)), names[k]);
  }
  EXPECT_EQ(pool.Size(), names.size());
}

// Names whose hashes agree in every bit are told apart by their bytes alone.
TEST(NamePool, NamesOfOneHashAreToldApartByTheirBytes) {
  for (std::uint32_t hash : {0u, 0xFFFFFFFFu, 0x12345678u}) {
    NamePool pool;
    for (std::uint32_t k = 0; k < 3000; ++k) ASSERT_EQ(pool.Intern("N" + std::to_string(k), hash), k);
    for (std::uint32_t k = 0; k < 3000; ++k) ASSERT_EQ(pool.Intern("N" + std::to_string(k), hash), k);
    EXPECT_EQ(pool.Size(), 3000u);
  }
}

// A run of names at a time gives what interning them one by one gives:
// repeats within the run, names met before it and new ones alike.
TEST(NamePool, InternEachGivesTheIdsOfInternOneByOne) {
  std::vector<std::string> texts;
  for (int k = 0; k < 5000; ++k) texts.push_back("NAME" + std::to_string(k % 1700) + (k % 3 ? ".ZIP" : ""));
  const std::vector<std::string_view> run(texts.begin(), texts.end());
  std::vector<std::uint32_t> hashes;
  for (std::string_view name : run) hashes.push_back(NamePool::Hash(name));

  NamePool one_by_one, by_run, by_hashed_run;
  for (NamePool* pool : {&one_by_one, &by_run, &by_hashed_run}) {
    pool->Intern("NAME5.ZIP");
    pool->Intern("BEFORE");
  }
  std::vector<std::uint32_t> want;
  for (std::string_view name : run) want.push_back(one_by_one.Intern(name));
  std::vector<std::uint32_t> got(run.size()), got_hashed(run.size());
  by_run.InternEach(run, got.data());
  by_hashed_run.InternEach(run, hashes.data(), got_hashed.data());
  EXPECT_EQ(got, want);
  EXPECT_EQ(got_hashed, want);
  EXPECT_EQ(by_run.Size(), one_by_one.Size());
  for (std::uint32_t id = 0; id < one_by_one.Size(); ++id) EXPECT_EQ(by_run.Name(id), one_by_one.Name(id));
}

// Reserve makes the table anew for the names to come: the names held keep
// their ids and are found, and adding what was reserved moves none of them.
TEST(NamePool, ReservedRoomKeepsTheNamesInPlace) {
  NamePool pool;
  for (int k = 0; k < 3000; ++k)
    ASSERT_EQ(pool.Intern("H" + std::to_string(k)), static_cast<std::uint32_t>(k));
  pool.Reserve(100000, 100000 * 6);
  const char* held = pool.Name(0).data();
  for (int k = 0; k < 3000; ++k)
    ASSERT_EQ(pool.Intern("H" + std::to_string(k)), static_cast<std::uint32_t>(k));
  for (int k = 0; k < 100000; ++k) ASSERT_EQ(pool.Intern("R" + std::to_string(k)), 3000u + k);
  EXPECT_EQ(pool.Name(0).data(), held);
  EXPECT_EQ(pool.Name(0), "H0");
  EXPECT_EQ(pool.Name(3000), "R0");
}

}  // namespace
