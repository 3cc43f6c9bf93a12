/*
 * Converts pages between memory and their block-aligned images. Encoding lays out head, child list
 * and record area in reusable buffers, tries compression, then assembles the image from whichever
 * form takes fewer blocks. Decoding runs the other way and checks sizes and count before it
 * touches the records. The two directions share one convention: equal stored and full sizes mean a
 * plain area, a smaller stored size means a compressed one. On failure, both leave the caller's
 * output as it was.
 */
#include "tps/page.h"

#include <algorithm>

#include "tps/compression.h"
#include "tps/corruption.h"
#include "tps/format.h"
#include "tps/record_area.h"

namespace vorka::tps {
namespace {

// Exact multiples stay as they are: 256 gives 256, 257 gives 512, and 0 gives 0.
std::size_t roundUpToBlock(std::size_t size) {
  return (size + kBlockSize - 1) / kBlockSize * kBlockSize;
}

}  // namespace

// Two records of 20 and 30 bytes give 13 + 25 + 35 = 73 on a leaf and 81 on a level above it.
std::size_t computeSizeEstimate(const Page& page) {
  std::size_t estimate = kEstimateBase;
  for (const Record& record : page.records) estimate += record.length() + kEstimatePerRecord;
  if (page.level > 0) estimate += kChildEntrySize * page.records.size();
  return estimate;
}

int encodePage(const Page& page, EncodedPage* out) {
  EncodeBuffers buffers;
  return encodePage(page, out, &buffers);
}

int encodePage(const Page& page, EncodedPage* out, EncodeBuffers* buffers) {
  // encodeRecordAreaTo gets a bare pointer and no end, so the buffer must be sized for the worst
  // case beforehand.
  std::size_t areaBound = 0;
  for (const Record& record : page.records) {
    if (record.length() > kMaxRecordLength || record.keyLength > record.length()) return kRecordTooLong;
    areaBound += record.length() + kMaxRecordOverhead;
  }
  const std::size_t count = page.records.size();
  const std::size_t head = pageHeadLength(page.level, count);
  // The record area and its compressed form are built in the reused buffers, after the head's
  // room; only the form that is kept is copied into the image.
  Bytes& plain = buffers->area;
  if (plain.size() < head + areaBound) plain.resize(head + areaBound);
  // Measured from the start of the buffer, not from the area, so the head is counted in.
  const std::size_t fullSize =
      static_cast<std::size_t>(encodeRecordAreaTo(page.records, plain.data() + head) - plain.data());
  // The uncompressed size is what must fit the estimate, however well the area would compress.
  if (fullSize > page.sizeEstimate) return kEncodedAboveEstimate;
  // The buffer only ever grows and may hold bytes of an earlier page past fullSize, so its own
  // size must not be used here.
  const ByteSpan area = ByteSpan(plain).subspan(head, fullSize - head);
  Bytes& packed = buffers->packed;
  if (packed.size() < head + compressedBound(area.size())) packed.resize(head + compressedBound(area.size()));
  const std::size_t packedSize = compressTo(area, packed.data() + head);
  // The compressed area is kept only when the rounded-up page is at least one block smaller.
  const bool compressed = packedSize != 0 && roundUpToBlock(head + packedSize) < roundUpToBlock(fullSize);
  // With a 13-byte head and a full size of 600 (768 rounded), 499 packed bytes make 512 and are
  // kept; 500 make 513, which rounds to 768 again, so the plain form stays.
  const std::size_t storedSize = compressed ? head + packedSize : fullSize;
  if (storedSize > kMaxPageSize) return kEncodedTooLarge;
  const std::uint8_t* stored = compressed ? packed.data() : plain.data();
  // The image is built in out->image, whose room is used when it has enough.
  Bytes image = std::move(out->image);
  image.clear();
  image.reserve(roundUpToBlock(storedSize));
  // The cleared vector grows with zeros, so no head byte carries over from the previous image.
  image.resize(head);
  image.insert(image.end(), stored + head, stored + storedSize);

  const std::size_t classSize = roundUpToBlock(storedSize);
  image.resize(classSize, kFillerByte);
  // Page 3 gets 512 + 3 x 256 = 1280.
  putLittle32(image.data() + kPageOffsetField,
              page.number >= 0 ? static_cast<std::uint32_t>(
                                     kHeaderSize + kBlockSize * static_cast<std::uint64_t>(page.number))
                               : 0);
  putLittle16(image.data() + kStoredSizeOffset, static_cast<std::uint16_t>(storedSize));
  putLittle16(image.data() + kFullSizeOffset, static_cast<std::uint16_t>(fullSize));
  putLittle16(image.data() + kSizeEstimateOffset, static_cast<std::uint16_t>(page.sizeEstimate));
  putLittle16(image.data() + kRecordCountOffset, static_cast<std::uint16_t>(count));
  image[kLevelOffset] = page.level;
  if (page.level > 0) {
    for (std::size_t i = 0; i < count; ++i) {
      putLittle32(image.data() + kPageHeadSize + kChildEntrySize * i,
                  static_cast<std::uint32_t>(page.children[i]));
    }
  }
  out->image = std::move(image);
  out->storedSize = static_cast<std::uint16_t>(storedSize);
  out->fullSize = static_cast<std::uint16_t>(fullSize);
  out->blocks = static_cast<int>(classSize / kBlockSize);
  out->compressed = compressed;
  return kNoCorruption;
}

// No other byte of the image depends on the page's own number, so patching this field is enough.
void setImageOffset(Bytes& image, std::uint32_t number) {
  putLittle32(image.data() + kPageOffsetField, static_cast<std::uint32_t>(kHeaderSize + kBlockSize * number));
}

int decodePage(ByteSpan image, int blocks, PageNumber number, Page* page) {
  // At least one whole block is guaranteed from here on, so the fixed head fields can be read.
  if (blocks < 1 || blocks > kMaxClass || image.size() != static_cast<std::size_t>(blocks) * kBlockSize) {
    return kShortRead;
  }
  const std::size_t storedSize = getLittle16(image.subspan(kStoredSizeOffset));
  const std::size_t fullSize = getLittle16(image.subspan(kFullSizeOffset));
  const std::size_t count = getLittle16(image.subspan(kRecordCountOffset));
  const std::uint8_t level = image[kLevelOffset];
  // A stored size of 0 also fails here, since the image is never empty.
  if (roundUpToBlock(storedSize) != image.size()) return kStoredSizeNotClass;
  const std::size_t head = pageHeadLength(level, count);
  // Sizes first (the record area must exist and fit a page), then a count that the area can hold:
  // every record takes at least one byte, and a non-leaf page needs a child to descend into.
  if (fullSize < storedSize || fullSize > kMaxPageSize) return kRecordAreaMismatch;
  // The order matters: once storedSize >= head holds, fullSize >= head follows, and the unsigned
  // subtraction cannot wrap.
  if (storedSize < head || (level > 0 && count == 0) || count > fullSize - head) return kBadRecordCount;
  Page result;
  result.number = number;
  result.level = level;
  result.sizeEstimate = getLittle16(image.subspan(kSizeEstimateOffset));
  // Declared outside the branch because area may point into it until the records are decoded.
  Bytes expanded;
  ByteSpan area;
  if (storedSize == fullSize) {
    area = image.subspan(head, fullSize - head);
  } else {
    if (const int status = decompress(image.subspan(head, storedSize - head), fullSize - head, &expanded)) {
      return status;
    }
    area = expanded;
  }
  std::size_t consumed = 0;
  if (const int status = decodeRecordArea(area, count, &result.records, &consumed)) return status;
  if (consumed != area.size()) return kRecordAreaMismatch;
  // Equal neighbours are refused as well as descending ones; a page of 0 or 1 records skips the
  // loop.
  for (std::size_t i = 1; i < count; ++i) {
    if (compareKeys(result.records[i - 1].key(), result.records[i].key()) >= 0) return kKeyOutOfOrder;
  }
  if (level > 0) {
    result.children.reserve(count);
    // The whole list lies inside the image because storedSize was checked against head, which
    // includes it.
    for (std::size_t i = 0; i < count; ++i) {
      result.children.push_back(getLittle32(image.subspan(kPageHeadSize + kChildEntrySize * i)));
    }
  }
  *page = std::move(result);
  return kNoCorruption;
}

}  // namespace vorka::tps
