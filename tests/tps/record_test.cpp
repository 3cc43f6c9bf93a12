#include "tps/record.h"

#include <gtest/gtest.h>

namespace vorka::tps {
namespace {

int sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(Record, KeysCompareByUnsignedBytesThenLength) {
  struct Case {
    Bytes a, b;
    int expected;
  };
  const Case cases[] = {
      {{0x01, 0x02}, {0x01, 0x02, 0x03}, -1},
      {{0x01, 0x03}, {0x01, 0x02, 0x03}, 1},
      {{0x01, 0x02}, {0x01, 0x02, 0x00}, -1},  // a prefix sorts first even before a 00
      {{0x80}, {0x7F, 0xFF}, 1},               // bytes are unsigned
      {{}, {0x00}, -1},                        // the empty key is the smallest
      {{0x05, 0x06}, {0x05, 0x06}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(compareKeys(c.a, c.b)), c.expected);
    EXPECT_EQ(sign(compareKeys(c.b, c.a)), -c.expected);
  }
}

TEST(Record, KeyBuildersFollowTheRecordKinds) {
  const std::pair<Bytes, Bytes> cases[] = {
      {dataKey(0x01020304, 0x0A0B0C0D), {0x01, 0x02, 0x03, 0x04, 0xF3, 0x0A, 0x0B, 0x0C, 0x0D}},
      {statisticsKey(1, 0xF3), {0, 0, 0, 1, 0xF6, 0xF3}},
      {definitionKey(1, 0x0102), {0, 0, 0, 1, 0xFA, 0x02, 0x01}},  // block number low byte first
      {collationKey(1), {0, 0, 0, 1, 0xFB, 0x01}},
      {memoKey(1, 2, 3, 0x0405), {0, 0, 0, 1, 0xFC, 0, 0, 0, 2, 3, 0x04, 0x05}},
      {tableNameKey("UNNAMED"), {0xFE, 'U', 'N', 'N', 'A', 'M', 'E', 'D'}},
      {transactionMarkerKey(), {0xFF}},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(key, expected);
  // Record numbers are big-endian so that byte order is numeric order.
  EXPECT_LT(compareKeys(dataKey(1, 255), dataKey(1, 256)), 0);
}

}  // namespace
}  // namespace vorka::tps
