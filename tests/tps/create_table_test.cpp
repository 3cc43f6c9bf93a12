/*
 * Creates tables in an in-memory record store and compares the keys and record sizes found there
 * afterwards. Tables and records take their numbers from one shared counter, so a table that is
 * created again gets a number above those already in use, and its old records can be recognised by
 * their leading table number.
 */
#include "tps/create_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"
#include "tests/support/map_records.h"
#include "tests/support/tps_declarations.h"
#include "tps/format.h"
#include "tps/table_records.h"

namespace vorka::tps {
namespace {

std::vector<Bytes> keys(const testing::MapRecords& store) {
  std::vector<Bytes> out;
  for (const auto& [key, record] : store.records) out.push_back(key);
  return out;
}

TEST(CreateTableTest, WritesTheBookkeepingRecordsOfANewTable) {
  testing::MapRecords store;
  std::uint32_t table = 0;
  ASSERT_EQ(createTable(store, "UNNAMED", fontDeclaration(), &table), kOk);
  EXPECT_EQ(table, 1u);
  // The map yields keys in byte order: table 1's own keys start with 00 00 00 01, while the name
  // key starts with its kind byte, so it comes last.
  EXPECT_EQ(keys(store), (std::vector<Bytes>{statisticsKey(1, 0), statisticsKey(1, kStatisticsOfData),
                                             definitionKey(1, 0), collationKey(1), tableNameKey("UNNAMED")}));
  EXPECT_EQ(store.records.at(tableNameKey("UNNAMED")).data().size(), 4u);
  EXPECT_EQ(store.records.at(definitionKey(1, 0)).data().size(), 193u);
  EXPECT_EQ(store.records.at(collationKey(1)).data().size(), 1153u);
}

TEST(CreateTableTest, CreatingAgainRemovesTheOldTableOnlyAndTakesAHigherNumber) {
  testing::MapRecords store;
  std::uint32_t table = 0;
  ASSERT_EQ(createTable(store, "UNNAMED", messageDeclaration(), &table), kOk);
  ASSERT_EQ(createTable(store, "OTHER", setupDeclaration(), &table), kOk);
  for (std::uint32_t r = 3; r < 13; ++r) {
    ASSERT_EQ(store.insertRecord(makeRecord(dataKey(1, r), Bytes(286, ' '))), kOk);
    // The records are inserted directly, so the counter is moved by hand; it ends at 12, which
    // makes the next table 13.
    store.lastNumber = r;
  }
  ASSERT_EQ(createTable(store, "UNNAMED", messageDeclaration(), &table), kOk);
  EXPECT_EQ(table, 13u);
  for (const Bytes& key : keys(store)) {
    // Name keys start with a kind byte instead of a table number, so their first four bytes can't
    // be read as one.
    if (key[0] != kTableNameKind) {
      EXPECT_NE(getBig32(ByteSpan(key).first(4)), 1u);
    }
  }
  EXPECT_TRUE(store.records.count(collationKey(2)));  // the other table is untouched
  EXPECT_EQ(getBig32(store.records.at(tableNameKey("UNNAMED")).data()), 13u);
  EXPECT_EQ(store.records.size(), 8u);  // two tables of four bookkeeping records, no data
}

}  // namespace
}  // namespace vorka::tps
