/*
 * Checks the byte form of a run of records both ways: exact bytes from the encoder, the same
 * records back from the decoder, and refusal of areas that contradict themselves. A record is a
 * flag byte, the optional 16-bit lengths L (whole record) and K (key), low byte first, and the
 * tail it does not share with its predecessor. The area holds no count, so the decoder must be
 * given one.
 */
#include "tps/record_area.h"

#include <gtest/gtest.h>

#include "tps/corruption.h"

namespace vorka::tps {
namespace {

Record record(Bytes bytes, std::uint16_t keyLength) {
  return Record{std::move(bytes), keyLength};
}

TEST(RecordArea, EncodesTheEmptyRecordAndATableName) {
  const Bytes nameKey = tableNameKey("UNNAMED");
  const std::vector<Record> records = {Record{}, makeRecord(nameKey, Bytes{0, 0, 0, 1})};
  Bytes area;
  encodeRecordArea(records, &area);
  // Flags C0 announce both lengths and no shared bytes. The name record has L = 0x0C = 12 and K =
  // 8: FE and seven letters form the key, four data bytes follow. The total is 5 + 5 + 12 = 22
  // bytes.
  const Bytes expected = {0xC0, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x0C, 0x00, 0x08, 0x00, 0xFE,
                          0x55, 0x4E, 0x4E, 0x41, 0x4D, 0x45, 0x44, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(area, expected);
  EXPECT_EQ(encodedRecordAreaSize(records), expected.size());
  std::vector<Record> decoded;
  std::size_t consumed = 0;
  ASSERT_EQ(decodeRecordArea(area, 2, &decoded, &consumed), 0);
  EXPECT_EQ(consumed, area.size());
  EXPECT_EQ(decoded, records);
}

TEST(RecordArea, FlagsAndSharedPrefixesAreSetAsAWriterMust) {
  Bytes long1(120, 0x33);
  Bytes long2 = long1;
  long2[100] = 0x44;           // shares 100 leading bytes
  Bytes expected100 = {0x3F};  // same lengths, s = 63
  // s has only the low six bits of the flag byte, so it stops at 63 and the tail is bytes 63 to
  // 119.
  expected100.insert(expected100.end(), long2.begin() + 63, long2.end());
  struct Case {
    const char* name;
    Record previous, current;
    Bytes expectedSecond;  // the encoding of `current`
  };
  const Case cases[] = {
      {"equal lengths: no length fields", record({1, 2, 3}, 2), record({1, 5, 6}, 2), {0x01, 5, 6}},
      {"key length differs only: bit 6 only",
       record({1, 2, 3}, 2),
       record({1, 2, 4}, 3),
       {0x42, 0x03, 0x00, 4}},
      {"record length differs only: bit 7 only",
       record({1, 2}, 1),
       record({1, 2, 3}, 1),
       {0x82, 0x03, 0x00, 3}},
      {"s limited by the shorter length", record({9, 9, 9}, 1), record({9, 9}, 1), {0x82, 0x02, 0x00}},
      {"100 shared bytes: s = 63", record(long1, 9), record(long2, 9), expected100},
  };
  for (const Case& c : cases) {
    const std::vector<Record> records = {c.previous, c.current};
    Bytes first, both;
    encodeRecordArea(std::span(records).first(1), &first);
    encodeRecordArea(records, &both);
    // The first record encodes the same with or without a successor, so cutting off its length
    // leaves the encoding of `current`.
    EXPECT_EQ(Bytes(both.begin() + static_cast<std::ptrdiff_t>(first.size()), both.end()), c.expectedSecond)
        << c.name;
    std::vector<Record> decoded;
    std::size_t consumed = 0;
    ASSERT_EQ(decodeRecordArea(both, 2, &decoded, &consumed), 0) << c.name;
    EXPECT_EQ(decoded, records) << c.name;
  }
}

TEST(RecordArea, RefusesMalformedAreas) {
  struct Case {
    const char* name;
    Bytes area;
    std::size_t count;
  };
  // F6 3A is 0x3AF6 = 15094, one above the limit. The last area is one well-formed empty record;
  // only the count is wrong.
  const Case cases[] = {
      {"first record without its lengths", {0x80, 0x01, 0x00, 0x41}, 1},
      {"first record with a shared prefix", {0xC1, 0x01, 0x00, 0x00, 0x00}, 1},
      {"s larger than the previous length", {0xC0, 0x01, 0x00, 0x00, 0x00, 0x41, 0x02}, 2},
      {"L smaller than s", {0xC0, 0x02, 0x00, 0x00, 0x00, 0x41, 0x42, 0x82, 0x01, 0x00}, 2},
      {"K larger than L", {0xC0, 0x01, 0x00, 0x02, 0x00, 0x41}, 1},
      {"L above 15093", {0xC0, 0xF6, 0x3A, 0x00, 0x00}, 1},
      {"tail beyond the area", {0xC0, 0x05, 0x00, 0x00, 0x00, 0x41}, 1},
      {"lengths cut off", {0xC0, 0x05}, 1},
      {"count beyond the area", {0xC0, 0x00, 0x00, 0x00, 0x00}, 60000},
  };
  for (const Case& c : cases) {
    std::vector<Record> decoded;
    std::size_t consumed = 0;
    EXPECT_EQ(decodeRecordArea(c.area, c.count, &decoded, &consumed), kRecordAreaMismatch) << c.name;
  }
}

}  // namespace
}  // namespace vorka::tps
