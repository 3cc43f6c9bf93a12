// Room made on the heap ahead of a batch of small allocations: the batch then finds its pages
// mapped, and what it writes, while the room is being mapped or after, stays as written.
#include "platform/heap_room.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace vorka::platform {
namespace {

constexpr std::size_t kRoom = 8 << 20;
constexpr std::size_t kBlock = 300;  // about a message record

long minorFaults() {
#ifdef _WIN32
  return 0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
#endif
}

// `count` blocks, each filled with its own number.
std::vector<std::unique_ptr<std::uint8_t[]>> fillBlocks(std::size_t count, std::size_t first) {
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
  blocks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    blocks.emplace_back(new std::uint8_t[kBlock]);
    std::fill_n(blocks.back().get(), kBlock, static_cast<std::uint8_t>(first + i));
  }
  return blocks;
}

bool holdTheirNumbers(const std::vector<std::unique_ptr<std::uint8_t[]>>& blocks, std::size_t first) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto number = static_cast<std::uint8_t>(first + i);
    for (std::size_t k = 0; k < kBlock; ++k) {
      if (blocks[i][k] != number) return false;
    }
  }
  return true;
}

TEST(HeapRoom, TheBatchAfterItFindsItsPagesMappedAndKeepsWhatItWrites) {
  keepFreedHeap();
  const std::size_t count = kRoom / 4 / kBlock;  // with the heap's own bytes, under half the room
  std::vector<std::unique_ptr<std::uint8_t[]>> during;
  std::size_t mappers = 0;
  {
    const HeapRoom room(kRoom);
    mappers = room.mappers();
    // Written while the room's pages are being mapped.
    during = fillBlocks(count, 0);
  }  // the mappers have ended
  if (mappers == 0) GTEST_SKIP() << "this C library or system makes no room ahead";

  const long before = minorFaults();
  const std::vector<std::unique_ptr<std::uint8_t[]>> after = fillBlocks(count, 7);
  const long faults = minorFaults() - before;
  // Without the room, each of the 2 MiB's pages would fault in (over five hundred).
  EXPECT_LT(faults, static_cast<long>(kRoom / 4 / 4096 / 8)) << "page faults of 2 MiB of new blocks";
  EXPECT_TRUE(holdTheirNumbers(during, 0));
  EXPECT_TRUE(holdTheirNumbers(after, 7));
}

TEST(HeapRoom, AskingForLittleOrTooMuchDoesNothing) {
  keepFreedHeap();
  EXPECT_EQ(HeapRoom(0).mappers(), 0u);
  EXPECT_EQ(HeapRoom(4096).mappers(), 0u);
  EXPECT_EQ(HeapRoom(std::size_t{1} << 40).mappers(), 0u) << "a terabyte is not asked of the heap";
}

}  // namespace
}  // namespace vorka::platform
