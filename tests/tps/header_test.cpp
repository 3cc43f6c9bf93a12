/*
 * Round-trips the file header and tests the checks on its signature and regions, then the issue of
 * new numbers. Regions give each page class a run of 256-byte blocks after the 512-byte header.
 * They are half-open ranges, so a class is empty when its start equals its end.
 */
#include "tps/header.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tps/corruption.h"

namespace vorka::tps {
namespace {

TEST(Header, RoundTripsWithLastNumberBigEndian) {
  Header header;
  header.lastNumber = 0x0102;
  header.changes = 3;
  header.root = 4;
  // Class 1 holds blocks 0 to 4; the classes after it are empty at 5, so block 5 belongs to none.
  header.regionEnd[1] = 5;
  for (int c = 2; c < kClassCount; ++c) header.regionStart[c] = header.regionEnd[c] = 5;
  const Bytes image = serializeHeader(header);
  EXPECT_EQ(Bytes(image.begin() + 20, image.begin() + 24), (Bytes{0x00, 0x00, 0x01, 0x02}));
  EXPECT_EQ(getLittle16(ByteSpan(image).subspan(4)), 512);
  Header back;
  ASSERT_EQ(parseHeader(image, &back), 0);
  EXPECT_EQ(back, header);
  EXPECT_EQ(checkRegions(back), 0);
  EXPECT_EQ(endOfData(back), 512u + 5 * 256);
  EXPECT_EQ(pageClass(back, 4), 1);
  EXPECT_EQ(pageClass(back, 5), std::nullopt);
}

TEST(Header, RefusesShortImagesAndAnyOtherMagic) {
  const Bytes good = serializeHeader(newFileHeader());
  Header header;
  EXPECT_EQ(parseHeader(ByteSpan(good).first(511), &header), kInvalidDataFile);
  for (const char* magic : {"TOPS", "tops", "tOPS", "ToPs", "tOpT"}) {
    Bytes image = good;
    // The signature takes bytes 14 to 17, and the variants show that its letters are compared with
    // case.
    std::copy(magic, magic + 4, image.begin() + 14);
    EXPECT_EQ(parseHeader(image, &header), kInvalidDataFile) << magic;
  }
}

TEST(Header, RegionInvariants) {
  struct Case {
    const char* name;
    void (*damage)(Header&);
  };
  const Case cases[] = {
      {"entry 0 used", [](Header& h) { h.regionEnd[0] = 1; }},
      {"class 1 not at block 0", [](Header& h) { h.regionStart[1] = 1; }},
      {"size not a multiple of the class", [](Header& h) { h.regionEnd[3] += 1; }},
      {"regions overlap", [](Header& h) { h.regionStart[3] = 2; }},
      {"end before start", [](Header& h) { h.regionEnd[59] = 0; }},
  };
  // Class 1 gets blocks 0 and 1, class 2 blocks 2 and 3, class 3 blocks 4 to 6. One block more in
  // class 3 makes four, which is not a multiple of 3.
  Header base;
  base.regionEnd[1] = 2;
  base.regionStart[2] = 2;
  base.regionEnd[2] = 4;
  for (int c = 3; c < kClassCount; ++c) base.regionStart[c] = base.regionEnd[c] = 4;
  base.regionEnd[3] = 7;
  // Replaces the 4s set above, because class 3 now ends at 7 and the empty classes must not
  // overlap it.
  for (int c = 4; c < kClassCount; ++c) base.regionStart[c] = base.regionEnd[c] = 7;
  ASSERT_EQ(checkRegions(base), 0);
  for (const Case& c : cases) {
    Header h = base;
    c.damage(h);
    EXPECT_EQ(checkRegions(h), kBadHeaderRegions) << c.name;
  }
}

TEST(Header, IssuesNumbersUpToFDFFFFFF) {
  Header header;
  header.lastNumber = 0x000000FF;
  std::uint32_t number = 0;
  ASSERT_EQ(issueNumber(header, &number), 0);
  EXPECT_EQ(number, 0x100u);  // the carry reaches the next byte
  // 0xFDFFFFFF is the last number; one more would start with 0xFE, the first byte of a table name
  // key.
  header.lastNumber = 0xFDFFFFFE;
  ASSERT_EQ(issueNumber(header, &number), 0);
  EXPECT_EQ(number, kMaxNumber);
  // The refused request leaves the counter where it was.
  EXPECT_EQ(issueNumber(header, &number), kNumberExhausted);
  EXPECT_EQ(header.lastNumber, kMaxNumber);
}

}  // namespace
}  // namespace vorka::tps
