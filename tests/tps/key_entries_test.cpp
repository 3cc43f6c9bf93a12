/*
 * Adds, changes and removes the key entries of a record and checks that the stored entries and
 * their counts stay in step. The fixture creates a table in an in-memory store, then hands store,
 * statistics, table number, declaration and collation to the functions under test as one
 * KeyedTable. When a later unique key refuses a record, the work already done for earlier keys has
 * to be undone.
 */
#include "tps/key_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/map_records.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_tables.h"
#include "tps/create_table.h"
#include "tps/format.h"
#include "tps/keys.h"

namespace vorka::tps {
namespace {

// A table of two 4-byte text fields A and B with the keys given.
Declaration twoFields(std::vector<Key> keys) {
  Declaration d;
  d.recordLength = 8;
  for (std::uint32_t i = 0; i < 2; ++i) {
    Field f;
    f.type = FieldType::kString;
    // A takes bytes 0 to 3 and B bytes 4 to 7, which fills the 8-byte record.
    f.offset = 4 * i;
    f.name = i == 0 ? "T:A" : "T:B";
    f.size = f.elementLength = 4;
    f.index = i;
    d.fields.push_back(f);
  }
  d.keys = std::move(keys);
  return d;
}

Key keyOn(std::uint32_t field, std::uint8_t flags) {
  Key k;
  k.label = "T:K" + std::to_string(field);
  k.flags = flags;
  k.components = {{field, false}};
  return k;
}

// A short text gets an 8-byte image, so "A1  B1  " puts "A1  " into field A and "B1  " into field
// B.
Bytes image(const std::string& text) {
  return testing::textImage(text.size() < 23 ? 8 : text.size(), text);
}

class KeyEntriesTest : public ::testing::Test {
 protected:
  void create(const Declaration& d) {
    declaration = d;
    ASSERT_EQ(createTable(store, "UNNAMED", declaration, &table), kOk);
    // The table number is known only after createTable, so the statistics start out on table 0 and
    // are pointed at the real one here. A test must therefore call create before keyed or count.
    statistics.setTable(table);
  }
  KeyedTable keyed() { return {store, statistics, table, declaration, collation}; }
  std::uint32_t count(std::uint8_t which) {
    Statistics* s = nullptr;
    EXPECT_EQ(statistics.get(which, &s), kOk);
    // The null check lets a failed get show up as a test failure instead of a crash.
    return s ? s->count : 0;
  }
  // The entries of key `k`, in key order.
  std::vector<Bytes> entries(std::uint8_t k) {
    std::vector<Bytes> out;
    const Bytes prefix = tablePrefix(table, k);
    for (const auto& [key, record] : store.records) {
      // The length is tested first so that comparing the five prefix bytes cannot read past the
      // end of a shorter key.
      if (key.size() > 5 && std::equal(prefix.begin(), prefix.end(), key.begin()))
        out.push_back(record.bytes);
    }
    return out;
  }

  testing::MapRecords store;
  // Has to be declared after store, which its initialiser uses: members are constructed in order
  // of declaration.
  TableStatistics statistics{store, 0};
  Declaration declaration;
  Collation collation = systemCollation();
  std::uint32_t table = 0;
};

TEST_F(KeyEntriesTest, FontLettersDifferingInCaseShareTheLetterByteInRecordOrder) {
  create(fontDeclaration());
  Bytes lower = testing::textImage(23, "a");
  Bytes upper = testing::textImage(23, "A");
  ASSERT_EQ(addKeyEntries(keyed(), lower, 2), kOk);
  ASSERT_EQ(addKeyEntries(keyed(), upper, 3), kOk);
  // Both letters fold to 0x61. Because this key allows duplicates, the record number is part of
  // the key and keeps the two entries apart, 2 before 3.
  EXPECT_EQ(entries(0),
            (std::vector<Bytes>{{0, 0, 0, 1, 0, 0x61, 0, 0, 0, 2}, {0, 0, 0, 1, 0, 0x61, 0, 0, 0, 3}}));
  ASSERT_EQ(addKeyEntries(keyed(), upper, 4), kOk);  // duplicates allowed
  EXPECT_EQ(count(0), 3u);
  ASSERT_EQ(removeKeyEntries(keyed(), lower, 2), kOk);
  EXPECT_EQ(entries(0).size(), 2u);
  EXPECT_EQ(count(0), 2u);
}

TEST_F(KeyEntriesTest, DuplicateOfAUniqueKeyLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::uint8_t uniqueFlags;
    std::string first;
    std::string second;
  };
  const std::vector<Case> cases = {
      {"equal value", 0, "A1  B1  ", "A2  B1  "},
      {"differs only in case, case-insensitive", kKeyCaseInsensitive, "A1  bb  ", "A2  BB  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store, so nothing from the case before can count as a
    // duplicate.
    store = {};
    // Key 0 allows duplicates (its entry is added first and must be undone), key 1 does not.
    create(twoFields({keyOn(0, kKeyDuplicates), keyOn(1, c.uniqueFlags)}));
    ASSERT_EQ(addKeyEntries(keyed(), image(c.first), 2), kOk);
    const auto before = store.records;
    EXPECT_EQ(addKeyEntries(keyed(), image(c.second), 3), kCreatesDuplicateKey);
    EXPECT_EQ(store.records.size(), before.size());
    EXPECT_EQ(entries(0).size(), 1u);
    // The count has to go back together with the entry: A2 was new to key 0, so a missed undo
    // would leave 2 here.
    EXPECT_EQ(count(0), 1u);
    EXPECT_EQ(count(1), 1u);
  }
}

TEST_F(KeyEntriesTest, OptionalBlankAndOnDemandKeysStoreNoEntry) {
  create(twoFields({keyOn(0, kKeyOptional), keyOn(1, kKeyOnDemand)}));
  // A is blank in this record, so key 0 skips it and ends up with two entries for three records.
  ASSERT_EQ(addKeyEntries(keyed(), image("        "), 7), kOk);
  ASSERT_EQ(addKeyEntries(keyed(), image("X       "), 5), kOk);
  ASSERT_EQ(addKeyEntries(keyed(), image("Y       "), 9), kOk);
  EXPECT_EQ(entries(0).size(), 2u);
  EXPECT_EQ(count(0), 2u);
  EXPECT_TRUE(entries(1).empty());
  Statistics* s = nullptr;
  ASSERT_EQ(statistics.get(1, &s), kOk);
  // Records 7, 5 and 9 arrive in that order: 5 lowers the value from 7, and 9 leaves it alone.
  EXPECT_EQ(s->auxiliary, 5u);  // the lowest record number changed
}

TEST_F(KeyEntriesTest, ChangeMovesEntriesAndUndoesEarlierKeysOnADuplicate) {
  create(twoFields({keyOn(0, 0), keyOn(1, 0)}));
  ASSERT_EQ(addKeyEntries(keyed(), image("A1  B1  "), 2), kOk);
  ASSERT_EQ(addKeyEntries(keyed(), image("A2  B2  "), 3), kOk);
  // Record 3's A changes to A3 and its B to B1 (taken by record 2): refused, A2 back in place.
  const auto before = store.records;
  EXPECT_EQ(changeKeyEntries(keyed(), image("A2  B2  "), image("A3  B1  "), 3), kCreatesDuplicateKey);
  // Comparing the whole map checks the bytes of the restored entries as well as their number.
  EXPECT_EQ(store.records, before);
  ASSERT_EQ(changeKeyEntries(keyed(), image("A2  B2  "), image("A3  B2  "), 3), kOk);
  std::optional<Record> found;
  // Without duplicates the record number is data, not key, so the lookup key ends after the four
  // bytes of "A3  ".
  const Bytes a3 = {0, 0, 0, 1, 0, 'A', '3', ' ', ' '};
  ASSERT_EQ(store.find(a3, &found), kOk);
  EXPECT_TRUE(found.has_value());
  EXPECT_EQ(entries(0).size(), 2u);
  EXPECT_EQ(count(0), 2u);
}

}  // namespace
}  // namespace vorka::tps
