// The board's name table: pools put one after another number their names
// pool after pool, empty pools included, and a table of one pool grows name by
// name.
#include "board/name_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qb::NamePool;
using qb::NameTable;

NamePool PoolOf(const std::vector<std::string>& names) {
  NamePool pool;
  for (const std::string& name : names) pool.Intern(name);
  return pool;
}

TEST(NameTable, PoolsNumberTheirNamesOneAfterAnother) {
  NameTable table;
  ASSERT_EQ(table.Intern("").value, 0u);
  ASSERT_EQ(table.Intern("A.ZIP").value, 1u);
  ASSERT_EQ(table.Intern("").value, 0u);
  EXPECT_EQ(table.AddPool(PoolOf({"B", "C"})).value, 2u);
  EXPECT_EQ(table.AddPool(NamePool()).value, 4u);
  EXPECT_EQ(table.AddPool(NamePool()).value, 4u);
  EXPECT_EQ(table.AddPool(PoolOf({"D"})).value, 4u);
  EXPECT_EQ(table.AddPool(PoolOf({"E", "F", "G"})).value, 5u);
  const std::vector<std::string> names = {"", "A.ZIP", "B", "C", "D", "E", "F", "G"};
  ASSERT_EQ(table.Size(), names.size());
  for (std::uint32_t id = 0; id < names.size(); ++id) EXPECT_EQ(table.Name({id}), names[id]) << id;
  // Whether another pool holds a name, only a search of all would tell.
  EXPECT_THROW(table.Intern("H"), std::logic_error);
}

}  // namespace
