// A page of the TPS tree in memory (level, records, child numbers), its size estimate, and
// the exact conversion between a page and its on-disk image in both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tps/record.h"

namespace vorka::tps {

// A page number: the page's first block. Negative numbers are temporary numbers of pages that
// have no slot yet (a writer's new pages); they never appear in a file.
using PageNumber = std::int64_t;

struct Page {
  PageNumber number = 0;
  std::uint8_t level = 0;       // 0: leaf
  std::vector<Record> records;  // strictly ascending by key
  // Non-leaf only: children[i] is the page whose subtree starts with records[i]'s key.
  std::vector<PageNumber> children;
  // The kept size estimate (see computeSizeEstimate); a writer keeps it up to date on every
  // change and it is stored exactly.
  std::uint32_t sizeEstimate = 13;
};

// 13 + sum(L + 5) over the records, + 4 per record on a non-leaf page.
[[nodiscard]] std::size_t computeSizeEstimate(const Page& page);

// 13 + 4 x count on a non-leaf page, 13 on a leaf: where the record area begins.
[[nodiscard]] constexpr std::size_t pageHeadLength(std::uint8_t level, std::size_t count) {
  return 13 + (level > 0 ? 4 * count : 0);
}

struct EncodedPage {
  Bytes image;  // blocks x 256 bytes: head, child list, area, B0 filler
  std::uint16_t storedSize = 0;
  std::uint16_t fullSize = 0;
  int blocks = 0;  // the page's class
  bool compressed = false;
};

// Encodes `page` into *out, replacing it (the room out->image has is reused): head (own offset
// 512 + 256 x number, or 0 for a temporary number), SizeEstimate = page.sizeEstimate, child
// list, record area; the compressed area is kept only when the rounded-up page is at least one
// block smaller. Pure: an unchanged page encodes to the same bytes. Returns 0, kRecordTooLong
// (824) for a record above 15093 bytes or a key longer than its record, kEncodedAboveEstimate
// (1659) when FullSize exceeds the estimate, or kEncodedTooLarge (1678) when the stored page needs
// more than 59 blocks.
// REQUIRES: children.size() == records.size() on a non-leaf page; child numbers >= 0 and
// below 2^32 when the image is to be written.
[[nodiscard]] int encodePage(const Page& page, EncodedPage* out);

// Working buffers that encodePage reuses from one page to the next: a writer encoding many
// pages keeps one, so each page costs only the allocation of its image.
struct EncodeBuffers {
  Bytes area;    // the record area, after the head's room
  Bytes packed;  // its compressed form, the same
};
// encodePage through `buffers`; the result is the same.
[[nodiscard]] int encodePage(const Page& page, EncodedPage* out, EncodeBuffers* buffers);

// Rewrites the own-offset field of an encoded image for page number `number` (a writer that
// gives a page its slot after encoding it).
void setImageOffset(Bytes& image, std::uint32_t number);

// Decodes the page image read from a slot of class `blocks` (image.size() == blocks x 256).
// Checks, in order: StoredSize rounded up to 256 equals the class size (1477); FullSize at
// most 15104 and not below StoredSize (1602); the head and child list within StoredSize, and a
// RecordCount that the area can hold and not 0 on a non-leaf page (kBadRecordCount); the
// compressed area, if any, decompressing to exactly FullSize - head (1602); the records
// decoding to exactly FullSize (1602); keys strictly ascending (kKeyOutOfOrder). Returns 0 or
// that status. Allocation is bounded by FullSize. The own-offset and SizeEstimate fields are
// not checked: a reader needs neither.
[[nodiscard]] int decodePage(ByteSpan image, int blocks, PageNumber number, Page* page);

}  // namespace vorka::tps
