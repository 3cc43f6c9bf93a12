/*
 * Checks the page codec by round trips and by damage. Pages built in memory go through encodePage,
 * and the image goes back through decodePage together with its block count and page number. The
 * size estimate links the two directions: the encoder refuses a page that encodes to more than its
 * estimate, so it has to be set before encoding. Malformed images are made by patching 16-bit head
 * fields of a good image, and the decoder must answer with the expected corruption status.
 */
#include "tps/page.h"

#include <gtest/gtest.h>

#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

Record dataRecord(std::uint32_t number, Bytes data) {
  return makeRecord(dataKey(1, number), data);
}

Page leaf(std::vector<Record> records) {
  Page page;
  page.records = std::move(records);
  // Computed from page.records after the move; an estimate taken earlier would miss them and be
  // too low to encode.
  page.sizeEstimate = static_cast<std::uint32_t>(computeSizeEstimate(page));
  return page;
}

Bytes distinctBytes(std::size_t n) {
  Bytes b(n);
  // Steps of 7 modulo 256 pass through all 256 values before repeating, so neighbouring bytes
  // differ and compression finds no runs.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return b;
}

TEST(Page, NonLeafHeadHoldsTheChildList) {
  Page page;
  page.number = 3;
  page.level = 1;
  page.records = {Record{}, makeRecord(dataKey(1, 5)), makeRecord(dataKey(1, 9))};
  page.children = {7, 2, 11};
  page.sizeEstimate = static_cast<std::uint32_t>(computeSizeEstimate(page));
  // Head 13, empty record 5, two 9-byte keys at 14 each, three child numbers at 4 each: 13 + 5 +
  // 28 + 12 = 58.
  EXPECT_EQ(page.sizeEstimate, 13u + (0 + 5) + (9 + 5) * 2 + 4 * 3);
  EncodedPage encoded;
  ASSERT_EQ(encodePage(page, &encoded), 0);
  const Bytes& image = encoded.image;
  EXPECT_EQ(getLittle32(image), 512u + 256 * 3);
  EXPECT_EQ(getLittle32(ByteSpan(image).subspan(13)), 7u);
  EXPECT_EQ(getLittle32(ByteSpan(image).subspan(21)), 11u);
  EXPECT_EQ(image[25], 0xC0);                     // the record area starts after 13 + 3 x 4 bytes
  // The sum is 46, below the estimate of 58, which counts records as if they shared nothing with
  // the one before. One block holds it, so the image ends in filler.
  EXPECT_EQ(encoded.fullSize, 25u + 5 + 14 + 2);  // the third record shares 8 bytes and both lengths
  EXPECT_EQ(image.back(), kFillerByte);
  Page decoded;
  ASSERT_EQ(decodePage(image, encoded.blocks, 3, &decoded), 0);
  EXPECT_EQ(decoded.level, 1);
  EXPECT_EQ(decoded.records, page.records);
  EXPECT_EQ(decoded.children, page.children);
}

TEST(Page, CompressionIsKeptOnlyWhenItSavesABlock) {
  struct Case {
    const char* name;
    Bytes data;
    bool compressed;
  };
  // The full size is 13 + 5 + 5 + 9 + data. 1000 spaces make 1032 bytes, five blocks, and the run
  // shrinks that; 110 bytes make 142, already a single block, so no block can be saved.
  const Case cases[] = {
      {"runs that save blocks", Bytes(1000, 0x20), true},
      {"a run that saves bytes but no block",
       [] {
         Bytes b = distinctBytes(100);
         b.insert(b.end(), 10, 0x20);
         return b;
       }(),
       false},
      {"nothing to compress", distinctBytes(600), false},
  };
  for (const Case& c : cases) {
    const Page page = leaf({Record{}, dataRecord(2, c.data)});
    EncodedPage encoded;
    ASSERT_EQ(encodePage(page, &encoded), 0) << c.name;
    EXPECT_EQ(encoded.compressed, c.compressed) << c.name;
    EXPECT_EQ(encoded.storedSize < encoded.fullSize, c.compressed) << c.name;
    EXPECT_EQ(encoded.image.size(), static_cast<std::size_t>(encoded.blocks) * 256) << c.name;
    EXPECT_EQ(encoded.blocks, (encoded.storedSize + 255) / 256) << c.name;
    Page decoded;
    ASSERT_EQ(decodePage(encoded.image, encoded.blocks, 0, &decoded), 0) << c.name;
    EXPECT_EQ(decoded.records, page.records) << c.name;
    // This works only if decodePage also gave the page a large enough size estimate.
    EncodedPage again;
    ASSERT_EQ(encodePage(decoded, &again), 0);
    EXPECT_EQ(again.image, encoded.image) << c.name << ": re-encoding an unchanged page";
  }
}

TEST(Page, EqualStoredAndFullSizeIsReadWithoutDecompression) {
  // The area 01 41 03 00 ... would decompress to AAAA; stored uncompressed it is a record.
  Bytes image(256, kFillerByte);
  // 0xC0 announces both lengths: record length 4 and key length 0, 16 bits each in little endian,
  // followed by the four record bytes.
  const Bytes area = {0xC0, 0x04, 0x00, 0x00, 0x00, 0x01, 0x41, 0x03, 0x00};
  putLittle32(image.data(), 512);
  // Equal values at offsets 4 and 6, here 13 + 9 = 22, mark the area as uncompressed.
  putLittle16(image.data() + 4, static_cast<std::uint16_t>(13 + area.size()));
  putLittle16(image.data() + 6, static_cast<std::uint16_t>(13 + area.size()));
  putLittle16(image.data() + 8, 13 + 9);
  putLittle16(image.data() + 10, 1);
  image[12] = 0;
  std::copy(area.begin(), area.end(), image.begin() + 13);
  Page page;
  ASSERT_EQ(decodePage(image, 1, 0, &page), 0);
  ASSERT_EQ(page.records.size(), 1u);
  EXPECT_EQ(page.records[0].bytes, (Bytes{0x01, 0x41, 0x03, 0x00}));
}

TEST(Page, RefusesMalformedImages) {
  EncodedPage good;
  ASSERT_EQ(encodePage(leaf({Record{}, dataRecord(2, Bytes(20, 0x41)), dataRecord(3, {1, 2})}), &good), 0);
  // The cases that change only one of the two sizes rely on them being equal here.
  ASSERT_FALSE(good.compressed);
  Page twoLevel;
  twoLevel.level = 1;
  twoLevel.records = {Record{}};
  twoLevel.children = {1};
  twoLevel.sizeEstimate = 22;
  EncodedPage parent;
  ASSERT_EQ(encodePage(twoLevel, &parent), 0);

  struct Case {
    const char* name;
    const EncodedPage* base;
    std::vector<std::pair<std::size_t, std::uint16_t>> patches;  // head offset, new value
    int status;
  };
  // A stored size of 300 needs two blocks where the image has one; 70 children need 13 + 4 x 70 =
  // 293 bytes, more than the 256 of the page; 100 in both sizes makes filler count as record area.
  const Case cases[] = {
      {"stored size of another class", &good, {{4, 300}}, kStoredSizeNotClass},
      {"stored size beyond the full size", &good, {{6, 20}}, kRecordAreaMismatch},
      {"full size beyond the largest page", &good, {{6, 20000}}, kRecordAreaMismatch},
      {"record count that cannot fit the page", &good, {{10, 60000}}, kBadRecordCount},
      {"record count too small for the area", &good, {{10, 2}}, kRecordAreaMismatch},
      {"record count too large for the area", &good, {{10, 4}}, kRecordAreaMismatch},
      {"child list longer than the page", &parent, {{10, 70}}, kBadRecordCount},
      {"non-leaf page without records", &parent, {{10, 0}}, kBadRecordCount},
      {"an uncompressed area taken for a compressed one", &good, {{6, 100}}, kRecordAreaMismatch},
      {"sizes beyond the encoded area", &good, {{4, 100}, {6, 100}}, kRecordAreaMismatch},
  };
  for (const Case& c : cases) {
    Bytes image = c.base->image;
    for (const auto& [offset, value] : c.patches) putLittle16(image.data() + offset, value);
    Page page;
    EXPECT_EQ(decodePage(image, c.base->blocks, 0, &page), c.status) << c.name;
  }

  // Records out of key order.
  const std::vector<Record> descending = {dataRecord(3, {}), dataRecord(2, {})};
  Page unordered;
  unordered.records = descending;
  // Set by hand, well above the 13 + 14 + 2 = 29 bytes needed. The encoder does not check key
  // order, so the fault reaches the decoder.
  unordered.sizeEstimate = 100;
  EncodedPage bad;
  ASSERT_EQ(encodePage(unordered, &bad), 0);
  Page page;
  EXPECT_EQ(decodePage(bad.image, bad.blocks, 0, &page), kKeyOutOfOrder);
}

TEST(Page, EncoderRefusesPagesItCannotWrite) {
  Page tooLong = leaf({Record{}, dataRecord(2, Bytes(kMaxRecordLength, 1))});
  Page belowEstimate = leaf({Record{}, dataRecord(2, {1, 2, 3})});
  // The estimate is 13 + 5 + 17 = 35, and the encoding takes the same 35 because nothing is shared
  // with the empty record. One less is already refused.
  belowEstimate.sizeEstimate -= 1;
  Page tooLarge = leaf({Record{}, dataRecord(2, distinctBytes(15000)), dataRecord(3, distinctBytes(200))});
  EncodedPage out;
  EXPECT_EQ(encodePage(tooLong, &out), kRecordTooLong);
  EXPECT_EQ(encodePage(belowEstimate, &out), kEncodedAboveEstimate);
  EXPECT_EQ(encodePage(tooLarge, &out), kEncodedTooLarge);
}

}  // namespace
}  // namespace vorka::tps
