// The encoded record area of a page: records in ascending order, each stored as a flag byte,
// the lengths that differ from the previous record's, and the bytes after the prefix it shares
// with the previous record.
//
// Flag: bit 7 (80) a 2-byte LE record length follows; bit 6 (40) a 2-byte LE key length
// follows; bits 0..5 the number s of leading bytes shared with the previous record. A writer
// sets bit 7 exactly when L differs from the previous L (or for the first record), bit 6
// exactly when K differs (or first), and s = the common leading bytes over the whole record,
// limited to min(63, L, previous L).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tps/record.h"

namespace vorka::tps {

// The most bytes a record takes in an area beyond its own: the flag and both lengths.
inline constexpr std::size_t kMaxRecordOverhead = 5;

// Encodes `records` (in page order) and appends the area to *out, in one pass.
void encodeRecordArea(std::span<const Record> records, Bytes* out);

// The same, written at `out`, which has room for the sum of length + kMaxRecordOverhead over
// the records; returns the position after the area.
std::uint8_t* encodeRecordAreaTo(std::span<const Record> records, std::uint8_t* out);

// The exact encoded size of `records`, without building it.
[[nodiscard]] std::size_t encodedRecordAreaSize(std::span<const Record> records);

// Decodes `count` records from the start of `area` into *records (replaced); *consumed is the
// number of bytes read. Returns 0, or kRecordAreaMismatch (1602) for a first record without
// both lengths, s larger than the previous record's length, L smaller than s, K larger than L,
// L above 15093, or an area that ends inside a record. Allocates only what the area holds.
[[nodiscard]] int decodeRecordArea(ByteSpan area, std::size_t count, std::vector<Record>* records,
                                   std::size_t* consumed);

}  // namespace vorka::tps
