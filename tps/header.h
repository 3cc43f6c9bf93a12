// The 512-byte TPS file header in memory: parsing with its checks, serialising, the class
// regions and their invariants, the end of data, and issuing table and record numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tps/format.h"
#include "tps/record.h"

namespace vorka::tps {

struct Header {
  std::uint32_t logStart = kHeaderSize;
  std::uint32_t logEnd = kHeaderSize;
  std::uint32_t lastNumber = 0;  // host value; stored big-endian
  std::uint32_t changes = 0;     // 0: the file has no tree yet
  std::uint32_t root = 0;
  std::array<std::uint32_t, kClassCount> regionStart{};
  std::array<std::uint32_t, kClassCount> regionEnd{};

  friend bool operator==(const Header&, const Header&) = default;
};

// The header of a new file: everything zero except the size and magic fields (regions empty,
// LogStart = LogEnd = 512).
Header newFileHeader();

// Parses a header image. Returns kInvalidDataFile (36) when `image` holds fewer than 512
// bytes or bytes 14..17 are not exactly "tOpS"; 0 otherwise. The region invariants are not
// checked here (see checkRegions), so a header copy can be parsed before it is judged.
[[nodiscard]] int parseHeader(ByteSpan image, Header* header);

// The 512-byte image of `header` (own offset 0, size 512, magic, reserved 0).
Bytes serializeHeader(const Header& header);

// Checks the region invariants: entry 0 of both arrays is 0, RegionStart[1] is 0, every
// region's size is a multiple of its class, regions ascend without overlap, and the end of
// data fits a 32-bit offset. Returns 0 or kBadHeaderRegions.
[[nodiscard]] int checkRegions(const Header& header);

// 512 + 256 x RegionEnd[h] for the highest class h with a page; 512 when all are empty.
// REQUIRES: checkRegions(header) == 0 (else the value is only an upper estimate).
[[nodiscard]] std::uint64_t endOfData(const Header& header);

// The class of page `page`: the smallest c in 1..59 with RegionStart[c] <= page < RegionEnd[c],
// or nullopt when it lies in no region.
[[nodiscard]] std::optional<int> pageClass(const Header& header, std::uint32_t page);

// Byte offset of page `page`: 512 + 256 x page.
[[nodiscard]] constexpr std::uint64_t pageOffset(std::uint32_t page) {
  return kHeaderSize + std::uint64_t{kBlockSize} * page;
}

// Raises LastNumber by one and stores the new number in *number. Returns 0, or
// kNumberExhausted (1173, a corruption status) when the result would exceed FDFFFFFF; the
// header is then unchanged.
[[nodiscard]] int issueNumber(Header& header, std::uint32_t* number);

}  // namespace vorka::tps
