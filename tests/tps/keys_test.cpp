/*
 * Builds index entries from record images and checks their exact bytes. The key of an entry is the
 * table number, the key number and the encoded components; the record number follows, as part of
 * the key when duplicates are allowed and as data when they are not. Components are encoded so
 * that comparing plain bytes gives the order of the values, which is what compareKeys is used to
 * confirm.
 */
#include "tps/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/tps_declarations.h"

namespace vorka::tps {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes letterImage(char letter) {
  // A 23-byte font record: the letter at 0, start column 1, end column 5, and blank rows after
  // them.
  Bytes image(23, ' ');
  image[0] = static_cast<std::uint8_t>(letter);
  image[1] = 1;
  image[2] = 5;
  return image;
}

Record letterEntry(char letter, std::uint32_t recordNumber) {
  std::optional<Record> entry;
  EXPECT_EQ(
      buildKeyEntry(1, fontDeclaration(), 0, systemCollation(), letterImage(letter), recordNumber, &entry),
      0);
  EXPECT_TRUE(entry.has_value());
  // After a failed build this returns an empty record, so the caller's checks report a mismatch
  // instead of reading an empty optional.
  return entry.value_or(Record{});
}

TEST(KeyEntry, LetterKeyFoldsCaseAndOrdersDuplicatesByRecordNumber) {
  // Each key is four table bytes, the key number, one letter and a 4-byte big-endian record
  // number, 10 bytes in all. Record 0x0102 thus ends in 0 0 1 2, and both cases of the letter A
  // give the same bytes.
  struct Case {
    char letter;
    std::uint32_t record;
    Bytes bytes;
  } cases[] = {
      {'A', 2, {0, 0, 0, 1, 0x00, 0x61, 0, 0, 0, 2}},    {'a', 2, {0, 0, 0, 1, 0x00, 0x61, 0, 0, 0, 2}},
      {' ', 7, {0, 0, 0, 1, 0x00, 0x20, 0, 0, 0, 7}},    {'1', 0x0102, {0, 0, 0, 1, 0x00, 0x31, 0, 0, 1, 2}},
      {'\xC4', 3, {0, 0, 0, 1, 0x00, 0xC4, 0, 0, 0, 3}},  // not a letter of the tables: unchanged
  };
  for (const Case& c : cases) {
    Record entry = letterEntry(c.letter, c.record);
    EXPECT_EQ(entry.bytes, c.bytes) << c.letter;
    EXPECT_EQ(entry.keyLength, 10) << "duplicates allowed: the record number is key";
  }
  // "a" as record 2 and "A" as record 3: the same letter byte, ordered by record number.
  EXPECT_LT(compareKeys(letterEntry('a', 2).key(), letterEntry('A', 3).key()), 0);
}

// A one-field declaration of the given type and size at offset 0.
Declaration single(FieldType type, std::uint32_t size, bool descending, std::uint8_t flags) {
  Declaration d;
  d.recordLength = size;
  Field field;
  field.type = type;
  field.size = size;
  d.fields.push_back(field);
  Key key;
  key.flags = flags;
  key.components.push_back({0, descending});
  d.keys.push_back(key);
  return d;
}

Bytes component(FieldType type, Bytes value, bool descending = false, std::uint8_t flags = 0) {
  // The field's size comes from the value, so each case sets the width by the number of bytes it
  // gives.
  Declaration d = single(type, static_cast<std::uint32_t>(value.size()), descending, flags);
  std::optional<Record> entry;
  EXPECT_EQ(buildKeyEntry(9, d, 0, systemCollation(), value, 5, &entry), 0);
  if (!entry) return {};
  // Encoding keeps the size of the field, and with duplicates off the key stops after the
  // component. Flags that allow duplicates would move the record number into the key and fail this
  // check and the next.
  EXPECT_EQ(entry->keyLength, 5 + value.size());
  EXPECT_EQ(Bytes(entry->data().begin(), entry->data().end()), (Bytes{0, 0, 0, 5}));
  return Bytes(entry->key().begin() + 5, entry->key().end());
}

TEST(KeyEntry, ComponentEncodings) {
  // Integers become big-endian, and signed ones have the sign bit flipped so that negatives sort
  // first: SHORT -1 is FFFF and becomes 7FFF, below 0 at 8000. A positive real also gets its sign
  // bit flipped, but a negative one has all its bits inverted, since a larger magnitude must sort
  // lower: -1.0 is BF800000 and becomes 407FFFFF. DECIMAL works alike: +12 is 80 12, and -12 is
  // its complement, 7F ED.
  struct Case {
    const char* what;
    FieldType type;
    Bytes value;
    bool descending;
    Bytes encoded;
  } cases[] = {
      {"BYTE", FieldType::kByte, {0x9C}, false, {0x9C}},
      {"SHORT -1", FieldType::kShort, {0xFF, 0xFF}, false, {0x7F, 0xFF}},
      {"SHORT 0", FieldType::kShort, {0x00, 0x00}, false, {0x80, 0x00}},
      {"SHORT 1", FieldType::kShort, {0x01, 0x00}, false, {0x80, 0x01}},
      {"SHORT 1 descending", FieldType::kShort, {0x01, 0x00}, true, {0x7F, 0xFE}},
      {"USHORT 0x1234", FieldType::kUshort, {0x34, 0x12}, false, {0x12, 0x34}},
      {"DATE", FieldType::kDate, {0x01, 0x02, 0x03, 0x04}, false, {0x04, 0x03, 0x02, 0x01}},
      {"TIME", FieldType::kTime, {0x01, 0x02, 0x03, 0x04}, false, {0x04, 0x03, 0x02, 0x01}},
      {"LONG -2", FieldType::kLong, {0xFE, 0xFF, 0xFF, 0xFF}, false, {0x7F, 0xFF, 0xFF, 0xFE}},
      {"ULONG", FieldType::kUlong, {0x78, 0x56, 0x34, 0x12}, false, {0x12, 0x34, 0x56, 0x78}},
      {"SREAL 1.0", FieldType::kSreal, {0x00, 0x00, 0x80, 0x3F}, false, {0xBF, 0x80, 0x00, 0x00}},
      {"SREAL -1.0", FieldType::kSreal, {0x00, 0x00, 0x80, 0xBF}, false, {0x40, 0x7F, 0xFF, 0xFF}},
      {"SREAL -1.0 descending", FieldType::kSreal, {0x00, 0x00, 0x80, 0xBF}, true, {0xBF, 0x80, 0x00, 0x00}},
      {"REAL 2.0", FieldType::kReal, {0, 0, 0, 0, 0, 0, 0x00, 0x40}, false, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
      {"DECIMAL +12", FieldType::kDecimal, {0x00, 0x12}, false, {0x80, 0x12}},
      {"DECIMAL -12", FieldType::kDecimal, {0xF0, 0x12}, false, {0x7F, 0xED}},
      {"PDECIMAL unchanged", FieldType::kPdecimal, {0x12, 0x3C}, false, {0x12, 0x3C}},
      {"STRING", FieldType::kString, {'A', 'b', ' '}, false, {'A', 'b', ' '}},
      {"STRING descending", FieldType::kString, {'A'}, true, {0xBE}},
      {"GROUP", FieldType::kGroup, {'Z', 0x01}, false, {'Z', 0x01}},
      {"CSTRING", FieldType::kCstring, {'A', 'B', 0, 'x', 'y'}, false, {'A', 'B', 0, 0, 0}},
      {"PSTRING", FieldType::kPstring, {2, 'A', 'B', 'x', 'y'}, false, {'A', 'B', 0, 0, 0}},
      {"PSTRING count past the field", FieldType::kPstring, {9, 'A', 'B'}, false, {'A', 'B', 0}},
  };
  // Descending inverts every encoded byte, so SHORT 1 goes from 80 01 to 7F FE. CSTRING text stops
  // at its zero and PSTRING loses its count byte; both are filled with zeros to the field size, so
  // leftover bytes do not affect the order. A count past the field is cut to what is there, 2
  // characters instead of 9.
  for (const Case& c : cases) {
    EXPECT_EQ(component(c.type, c.value, c.descending), c.encoded) << c.what;
  }
}

TEST(KeyEntry, NumericOrderIsByteOrder) {
  // The SHORT values are -32768, -1, 0, 1 and 32767, the DECIMAL ones -99, -12, 0, 12 and 99. A
  // negative DECIMAL starts with F0, so its raw bytes would sort after the positive ones.
  struct Case {
    FieldType type;
    std::vector<Bytes> ascending;  // values in ascending numeric order
  } cases[] = {
      {FieldType::kShort, {{0x00, 0x80}, {0xFF, 0xFF}, {0x00, 0x00}, {0x01, 0x00}, {0xFF, 0x7F}}},
      {FieldType::kSreal,  // -2.0, -1.0, -0.5, 0.5, 1.0
       {{0, 0, 0, 0xC0}, {0, 0, 0x80, 0xBF}, {0, 0, 0, 0xBF}, {0, 0, 0, 0x3F}, {0, 0, 0x80, 0x3F}}},
      {FieldType::kDecimal, {{0xF0, 0x99}, {0xF0, 0x12}, {0x00, 0x00}, {0x00, 0x12}, {0x00, 0x99}}},
  };
  for (const Case& c : cases) {
    for (bool descending : {false, true}) {
      for (std::size_t i = 1; i < c.ascending.size(); ++i) {
        Bytes lower = component(c.type, c.ascending[i - 1], descending);
        Bytes higher = component(c.type, c.ascending[i], descending);
        int order = compareKeys(lower, higher);
        // Neighbours must differ strictly: equal encodings would fail in both directions.
        EXPECT_TRUE(descending ? order > 0 : order < 0)
            << "type " << int(c.type) << " step " << i << (descending ? " descending" : "");
      }
    }
  }
}

TEST(KeyEntry, CollationTablesApplyToText) {
  Declaration d = single(FieldType::kString, 3, false, kKeyCaseInsensitive);
  Collation collation = systemCollation();
  // Only the entry for lower-case x changes, yet X also encodes as 01, because case is folded
  // before the sort order is applied.
  collation.ansiOrder['x'] = 0x01;            // a sort order that moves x to the front
  collation.expansion = {0xDF, 's', 's', 0};  // one expansion entry: DF becomes "ss"
  struct Case {
    bool oem;
    Bytes value;
    Bytes encoded;
  } cases[] = {
      {false, {'X', 'a', 'b'}, {0x01, 'a', 'b'}},
      {false, {0xDF, 'Q', 'x'}, {'s', 's', 'q'}},  // expanded, then cut to the field's size
      {true, {'X', 'a', 'b'}, {'x', 'a', 'b'}},    // OEM text takes the OEM sort order
  };
  for (const Case& c : cases) {
    // DF Q x grows to four characters, of which the 3-byte field keeps s s q. With oem set, X
    // folds to x and stays there, since the changed ANSI order is not used.
    collation.oem = c.oem;
    std::optional<Record> entry;
    ASSERT_EQ(buildKeyEntry(1, d, 0, collation, c.value, 2, &entry), 0);
    ASSERT_TRUE(entry);
    // Skips the 4-byte table number and the key number to compare just the 3-byte component.
    EXPECT_EQ(Bytes(entry->bytes.begin() + 5, entry->bytes.begin() + 8), c.encoded);
  }
}

TEST(KeyEntry, OptionalKeysSkipBlankComponents) {
  // What counts as blank depends on the type. Strings and groups must be all spaces, a CSTRING
  // needs a zero first byte and a PSTRING a zero count, whatever follows, and a SHORT must be 0. A
  // BYTE holding a space is the number 32 and the SHORT 00 01 is 256, so both get an entry.
  struct Case {
    FieldType type;
    Bytes value;
    bool entry;
  } cases[] = {
      {FieldType::kString, {' ', ' ', ' '}, false},
      {FieldType::kString, {' ', 'a', ' '}, true},
      {FieldType::kGroup, {' ', ' ', ' '}, false},
      {FieldType::kCstring, {0, 'a', 'b'}, false},
      {FieldType::kCstring, {'a', 0, 0}, true},
      {FieldType::kPstring, {0, 'a', 'b'}, false},
      {FieldType::kShort, {0, 0}, false},
      {FieldType::kShort, {0, 1}, true},
      {FieldType::kByte, {' '}, true},
  };
  for (const Case& c : cases) {
    Declaration d = single(c.type, static_cast<std::uint32_t>(c.value.size()), false, kKeyOptional);
    std::optional<Record> entry;
    ASSERT_EQ(buildKeyEntry(1, d, 0, systemCollation(), c.value, 2, &entry), 0);
    EXPECT_EQ(entry.has_value(), c.entry) << "type " << int(c.type);
    // Without the optional flag every record has its entry.
    d.keys[0].flags = 0;
    // The same value now gives an entry, which shows that the flag alone held it back.
    ASSERT_EQ(buildKeyEntry(1, d, 0, systemCollation(), c.value, 2, &entry), 0);
    EXPECT_TRUE(entry.has_value());
  }
  // A key of two components is skipped only when both are blank.
  Declaration two = single(FieldType::kString, 4, false, kKeyOptional);
  // Halving the first field makes room for the second at offset 2 of the 4-byte record.
  two.fields[0].size = 2;
  Field second = two.fields[0];
  second.offset = 2;
  second.index = 1;
  two.fields.push_back(second);
  two.keys[0].components.push_back({1, false});
  std::optional<Record> entry;
  // The first component is blank but the second holds "a ", so the entry is kept.
  ASSERT_EQ(buildKeyEntry(1, two, 0, systemCollation(), Bytes{' ', ' ', 'a', ' '}, 2, &entry), 0);
  EXPECT_TRUE(entry.has_value());
}

TEST(KeyEntry, AnEntryLongerThanARecordIsRefused) {
  Declaration d = single(FieldType::kString, 15000, false, 0);
  d.keys[0].components.push_back({0, false});  // two components of 15000 bytes
  Bytes image(15000, 'a');
  std::optional<Record> entry;
  // The key would take 5 + 2 * 15000 = 30005 bytes. The field and the record image are each 15000
  // bytes, so it is naming the field twice that makes the entry too long.
  EXPECT_EQ(buildKeyEntry(1, d, 0, systemCollation(), image, 2, &entry), 824);
  EXPECT_FALSE(entry.has_value());
}

}  // namespace
}  // namespace vorka::tps
