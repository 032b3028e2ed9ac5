// The name pool: one id for each distinct byte string, ids that never change
// as the table grows, names placed from outside found like interned ones, and
// the limits of its four-byte ids and offsets.
#include "scan/name_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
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

// Names added and placed in any order (as the loading threads place them)
// are found by Intern with their ids; a new name comes after them.
TEST(NamePool, PlacedNamesAreFoundAndNewOnesFollowThem) {
  NamePool pool;
  ASSERT_EQ(pool.Intern("FIRST"), 0u);
  std::vector<std::string> names;
  std::size_t bytes = 0;
  for (int k = 0; k < 2000; ++k) {
    names.push_back("P" + std::to_string(k));
    bytes += names.back().size();
  }
  const std::size_t base = pool.Bytes();
  pool.AddNames(names.size(), bytes);
  std::vector<std::size_t> offsets;
  std::size_t offset = base;
  for (const std::string& name : names) {
    offsets.push_back(offset);
    offset += name.size();
  }
  for (std::size_t k = names.size(); k-- > 0;)
    pool.Place(static_cast<std::uint32_t>(k + 1), offsets[k], names[k]);

  EXPECT_EQ(pool.Size(), names.size() + 1);
  EXPECT_EQ(pool.Bytes(), base + bytes);
  EXPECT_EQ(pool.Name(0), "FIRST");
  for (std::size_t k = 0; k < names.size(); ++k) {
    ASSERT_EQ(pool.Name(static_cast<std::uint32_t>(k + 1)), names[k]);
    ASSERT_EQ(pool.Intern(names[k]), k + 1);
  }
  EXPECT_EQ(pool.Intern("FIRST"), 0u);
  EXPECT_EQ(pool.Intern("NEW"), names.size() + 1);
  EXPECT_EQ(pool.Intern("P0"), 1u);
}

// After Reserve, adding what was reserved moves no name already held.
TEST(NamePool, ReservedRoomKeepsTheNamesInPlace) {
  NamePool pool;
  pool.Intern("HELD.ZIP");
  pool.Reserve(10000, 10000 * 6);
  const char* held = pool.Name(0).data();
  for (int k = 0; k < 10000; ++k) pool.Intern("R" + std::to_string(k));
  EXPECT_EQ(pool.Name(0).data(), held);
  EXPECT_EQ(pool.Name(0), "HELD.ZIP");
}

// Offsets and ids are four bytes: a pool refuses more than 4 GiB of names or
// an id that would reach UINT32_MAX, before it takes any room, and stays as
// it was.
TEST(NamePool, RefusesWhatFourByteIdsAndOffsetsCannotHold) {
  NamePool pool;
  pool.Intern("KEPT");
  const struct {
    std::size_t names, bytes;
  } refused[] = {
      {1, std::size_t{UINT32_MAX} - 3},  // one byte past 4 GiB with the 4 held
      {1, std::size_t{UINT32_MAX} + 1},
      {std::size_t{UINT32_MAX} - 1, 0},  // UINT32_MAX names: the next id would mark a free slot
      {std::size_t{UINT32_MAX}, 0},
  };
  for (const auto& r : refused) {
    EXPECT_THROW(pool.AddNames(r.names, r.bytes), std::length_error) << r.names << " names, " << r.bytes;
    EXPECT_EQ(pool.Size(), 1u);
    EXPECT_EQ(pool.Bytes(), 4u);
  }
  EXPECT_EQ(pool.Intern("KEPT"), 0u);
  EXPECT_EQ(pool.Intern("MORE"), 1u);
}

}  // namespace
