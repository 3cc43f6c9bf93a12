/*
 * Converts the 512-byte file header to and from a Header and answers questions from its region
 * table. parseHeader tests only the length and the magic, so checkRegions has to accept the
 * regions before endOfData can be relied on. issueNumber changes just the Header in memory;
 * serializeHeader turns it into bytes.
 */
#include "tps/header.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "tps/corruption.h"

namespace vorka::tps {

Header newFileHeader() {
  return Header{};
}

int parseHeader(ByteSpan image, Header* header) {
  if (image.size() < kHeaderSize) return kInvalidDataFile;
  if (std::memcmp(image.data() + kMagicOffset, kMagic, sizeof kMagic) != 0) return kInvalidDataFile;
  Header h;
  h.logStart = getLittle32(image.subspan(kLogStartOffset));
  h.logEnd = getLittle32(image.subspan(kLogEndOffset));
  h.lastNumber = getBig32(image.subspan(kLastNumberOffset));
  h.changes = getLittle32(image.subspan(kChangesOffset));
  h.root = getLittle32(image.subspan(kRootOffset));
  for (int c = 0; c < kClassCount; ++c) {
    h.regionStart[c] = getLittle32(image.subspan(kRegionStartOffset + 4 * c));
    h.regionEnd[c] = getLittle32(image.subspan(kRegionEndOffset + 4 * c));
  }
  *header = h;
  return kOk;
}

Bytes serializeHeader(const Header& h) {
  Bytes image(kHeaderSize, 0);
  putLittle32(image.data() + kHeaderOffsetField, 0);
  putLittle16(image.data() + kHeaderSizeField, static_cast<std::uint16_t>(kHeaderSize));
  putLittle32(image.data() + kLogStartOffset, h.logStart);
  putLittle32(image.data() + kLogEndOffset, h.logEnd);
  std::memcpy(image.data() + kMagicOffset, kMagic, sizeof kMagic);
  putBig32(image.data() + kLastNumberOffset, h.lastNumber);
  putLittle32(image.data() + kChangesOffset, h.changes);
  putLittle32(image.data() + kRootOffset, h.root);
  for (int c = 0; c < kClassCount; ++c) {
    putLittle32(image.data() + kRegionStartOffset + 4 * c, h.regionStart[c]);
    putLittle32(image.data() + kRegionEndOffset + 4 * c, h.regionEnd[c]);
  }
  return image;
}

int checkRegions(const Header& h) {
  if (h.regionStart[0] != 0 || h.regionEnd[0] != 0 || h.regionStart[1] != 0) return kBadHeaderRegions;
  std::uint32_t previousEnd = 0;
  for (int c = 1; c <= kMaxClass; ++c) {
    const std::uint32_t start = h.regionStart[c];
    const std::uint32_t end = h.regionEnd[c];
    // A region must hold whole pages: for class 3, blocks 4 to 10 are two pages, while 4 to 11 is
    // refused. Testing end < start first keeps the unsigned subtraction from wrapping. Gaps
    // between regions are allowed.
    if (start < previousEnd || end < start || (end - start) % static_cast<std::uint32_t>(c) != 0) {
      return kBadHeaderRegions;
    }
    previousEnd = end;
  }
  // Every page offset must fit the 32-bit offset fields of the format.
  if (endOfData(h) > 0xFFFFFFFFull) return kBadHeaderRegions;
  return kOk;
}

std::uint64_t endOfData(const Header& h) {
  // Regions ascend with their class, so the last non-empty one ends highest. Empty regions are
  // skipped, since their bounds cover no page.
  for (int c = kMaxClass; c >= 1; --c) {
    if (h.regionEnd[c] != h.regionStart[c]) return pageOffset(h.regionEnd[c]);
  }
  return kHeaderSize;
}

std::optional<int> pageClass(const Header& h, std::uint32_t page) {
  for (int c = 1; c <= kMaxClass; ++c) {
    // The end is exclusive, so an empty region matches no page. The page need not be the first
    // block of one.
    if (h.regionStart[c] <= page && page < h.regionEnd[c]) return c;
  }
  return std::nullopt;
}

int issueNumber(Header& header, std::uint32_t* number) {
  // FDFFFFFF is the last number given out. The increment comes first, so a counter at 0 issues 1.
  if (header.lastNumber >= kMaxNumber) return kNumberExhausted;
  *number = ++header.lastNumber;
  return kOk;
}

}  // namespace vorka::tps
