#include "tps/compression.h"

#include <gtest/gtest.h>

#include <random>

#include "tps/corruption.h"

namespace vorka::tps {
namespace {

Bytes repeat(std::uint8_t byte, std::size_t count) {
  return Bytes(count, byte);
}

TEST(Compression, CompressesToTheFormatsBytes) {
  Bytes literals200;
  for (int i = 0; i < 200; ++i) literals200.push_back(static_cast<std::uint8_t>(i));
  Bytes tail200 = literals200;
  tail200.insert(tail200.end(), 4, 0xEE);
  Bytes expected200 = {0xC9, 0x01};  // literal count 201 in two bytes
  expected200.insert(expected200.end(), literals200.begin(), literals200.end());
  expected200.insert(expected200.end(), {0xEE, 0x03, 0x00});

  struct Case {
    const char* name;
    Bytes input;
    Bytes expected;
  };
  const Case cases[] = {
      {"two letters and eight spaces",
       {0x41, 0x42, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
       {0x03, 0x41, 0x42, 0x20, 0x07, 0x00}},
      {"four equal bytes at the start", {0x41, 0x41, 0x41, 0x41}, {0x01, 0x41, 0x03, 0x00}},
      {"run in the middle", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}, {0x02, 0x01, 0x00, 0x04, 0x01, 0x02}},
      {"literal count of 200 or more", tail200, expected200},
      {"repeat count of 200 or more", repeat(0x20, 201), {0x01, 0x20, 0xC8, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    Bytes out;
    ASSERT_TRUE(compress(c.input, &out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
    Bytes back;
    ASSERT_EQ(decompress(out, c.input.size(), &back), 0) << c.name;
    EXPECT_EQ(back, c.input) << c.name;
  }
}

// The compression algorithm step by step, one byte at a time: the yardstick for the compressor,
// which scans a word at a time.
bool compressByteByByte(ByteSpan in, Bytes* out) {
  out->clear();
  std::size_t p = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t r = 1;
    while (i + r < in.size() && in[i + r] == in[i]) ++r;
    if (r >= 4) {
      putCount(out, i - p + 1);
      out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(p),
                  in.begin() + static_cast<std::ptrdiff_t>(i + 1));
      putCount(out, r - 1);
      p = i + r;
    }
    i += r;
  }
  if (p == 0) {
    out->clear();
    return false;
  }
  putCount(out, in.size() - p);
  out->insert(out->end(), in.begin() + static_cast<std::ptrdiff_t>(p), in.end());
  return true;
}

TEST(Compression, MatchesTheByteByByteAlgorithmOnRandomInputs) {
  // Runs of 1 to 9 equal bytes from a small alphabet, so that runs of three, four and more fall
  // at every position of a word and at the very end of the input.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    Bytes input;
    const std::size_t length = random() % 300;
    while (input.size() < length) {
      const auto byte = static_cast<std::uint8_t>(random() % 3);
      input.insert(input.end(), 1 + random() % 9, byte);
    }
    input.resize(length);
    Bytes expected;
    const bool gain = compressByteByByte(input, &expected);
    Bytes out;
    ASSERT_EQ(compress(input, &out), gain) << "round " << round;
    ASSERT_EQ(out, expected) << "round " << round;
  }
}

TEST(Compression, MatchesTheByteByByteAlgorithmOnLongInputs) {
  // Page-sized areas: long literal stretches of distinct bytes and long runs, so that counts take
  // two bytes and runs and literals cross every position of the wide scans; the stream never
  // passes the bound the page encoder reserves.
  std::mt19937 random(20250107);
  for (int round = 0; round < 400; ++round) {
    Bytes input;
    const std::size_t length = random() % 15000;
    while (input.size() < length) {
      if (random() % 2 == 0) {
        const std::size_t literals = 1 + random() % 300;
        for (std::size_t k = 0; k < literals; ++k) input.push_back(static_cast<std::uint8_t>(random() % 256));
      } else {
        input.insert(input.end(), 1 + random() % 400, static_cast<std::uint8_t>(random() % 4));
      }
    }
    input.resize(length);
    Bytes expected;
    const bool gain = compressByteByByte(input, &expected);
    Bytes out;
    ASSERT_EQ(compress(input, &out), gain) << "round " << round;
    ASSERT_EQ(out, expected) << "round " << round;
    EXPECT_LE(out.size(), compressedBound(input.size())) << "round " << round;
  }
}

TEST(Compression, ReportsNoGainWithoutARunOfFour) {
  for (const Bytes& input : {Bytes{}, Bytes{7, 7, 7}, Bytes{1, 1, 1, 2, 2, 2, 1, 1, 1}}) {
    Bytes out{9};
    EXPECT_FALSE(compress(input, &out));
    EXPECT_TRUE(out.empty());
  }
}

TEST(Compression, VariableLengthCounts) {
  const std::pair<std::size_t, Bytes> cases[] = {{127, {0x7F}}, {128, {0x80, 0x01}}, {200, {0xC8, 0x01}}};
  for (const auto& [value, expected] : cases) {
    Bytes out;
    putCount(&out, value);
    EXPECT_EQ(out, expected) << value;
  }
}

TEST(Compression, DecompressStopsOnceTheOutputIsComplete) {
  // The final literal count and anything after it are not read when the output is full.
  Bytes out;
  ASSERT_EQ(decompress(Bytes{0x01, 0x41, 0x03}, 4, &out), 0);
  EXPECT_EQ(out, (Bytes{0x41, 0x41, 0x41, 0x41}));
}

TEST(Compression, RefusesMalformedStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t length;
  };
  const Case cases[] = {
      {"repeat before any literal byte", {0x00, 0x05, 0x01, 0x41}, 6},
      {"repeat larger than the output left", {0x01, 0x41, 0x7F, 0x00}, 10},
      {"literal count larger than the output", {0x05, 1, 2, 3, 4, 5}, 3},
      {"literal count beyond the stream", {0x05, 1, 2}, 5},
      {"stream ends before the output is complete", {0x01, 0x41, 0x02}, 10},
      {"empty stream", {}, 1},
      {"count that never ends", {0x80, 0x80, 0x80}, 4},
      {"count too large for a size", Bytes(11, 0xFF), 4},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(decompress(c.stream, c.length, &out), kRecordAreaMismatch) << c.name;
    EXPECT_LE(out.size(), c.length) << c.name;
  }
}

}  // namespace
}  // namespace vorka::tps
