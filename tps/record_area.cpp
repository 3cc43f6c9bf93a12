/*
 * Packs a run of records into a byte area and unpacks it again, storing for each record only what
 * differs from the one before it. The sizing pass and the encoder walk the records with the same
 * tests, so a size computed in advance equals the bytes written; a change to one needs the same
 * change in the other. The decoder rebuilds each record from the one it decoded last, so an area
 * can only be read from its start.
 */
#include "tps/record_area.h"

#include <algorithm>
#include <cstring>

#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

constexpr std::uint8_t kLengthFollows = 0x80;
constexpr std::uint8_t kKeyLengthFollows = 0x40;
// Serves as the limit on s and, being 0x3F, as the mask that takes s out of the flag byte.
constexpr std::size_t kMaxShared = 63;

// The common leading bytes of two records, limited to min(63, both lengths).
std::size_t sharedPrefix(const Record& previous, const Record& record) {
  return commonPrefix(previous.bytes.data(), record.bytes.data(),
                      std::min({kMaxShared, record.length(), previous.length()}));
}

}  // namespace

// Example: two records of 20 bytes with 9-byte keys and 8 common leading bytes. The first takes 1
// + 20 + 2 + 2 = 25 bytes (flag C0), the second 1 + 20 - 8 = 13 (flag 08, no lengths), 38 in all.
std::size_t encodedRecordAreaSize(std::span<const Record> records) {
  std::size_t size = 0;
  const Record* previous = nullptr;
  for (const Record& record : records) {
    const bool first = previous == nullptr;
    const std::size_t s = first ? 0 : sharedPrefix(*previous, record);
    size += 1 + record.length() - s;
    if (first || record.length() != previous->length()) size += 2;
    if (first || record.keyLength != previous->keyLength) size += 2;
    previous = &record;
  }
  return size;
}

std::uint8_t* encodeRecordAreaTo(std::span<const Record> records, std::uint8_t* out) {
  const Record* previous = nullptr;
  for (const Record& record : records) {
    const bool first = previous == nullptr;
    const std::size_t s = first ? 0 : sharedPrefix(*previous, record);
    const bool lengthDiffers = first || record.length() != previous->length();
    const bool keyDiffers = first || record.keyLength != previous->keyLength;
    // Flag, the lengths that differ, the tail.
    *out++ = static_cast<std::uint8_t>(s | (lengthDiffers ? kLengthFollows : 0) |
                                       (keyDiffers ? kKeyLengthFollows : 0));
    if (lengthDiffers) {
      putLittle16(out, static_cast<std::uint16_t>(record.length()));
      out += 2;
    }
    if (keyDiffers) {
      putLittle16(out, record.keyLength);
      out += 2;
    }
    const std::size_t tail = record.length() - s;
    // The tail is empty when the whole record repeats the start of the previous one. An empty
    // vector may also give a null pointer, which memcpy must not receive.
    if (tail > 0) std::memcpy(out, record.bytes.data() + s, tail);
    out += tail;
    previous = &record;
  }
  return out;
}

void encodeRecordArea(std::span<const Record> records, Bytes* out) {
  std::size_t bound = 0;
  for (const Record& record : records) bound += record.length() + kMaxRecordOverhead;
  // Bytes already in *out stay in front of the area. The vector grows once to the upper bound and
  // is cut back to the real end afterwards.
  const std::size_t at = out->size();
  out->resize(at + bound);
  std::uint8_t* end = encodeRecordAreaTo(records, out->data() + at);
  out->resize(static_cast<std::size_t>(end - out->data()));
}

// *consumed is written only on success, and after a failure *records may hold the records decoded
// up to that point.
int decodeRecordArea(ByteSpan area, std::size_t count, std::vector<Record>* records, std::size_t* consumed) {
  records->clear();
  // Every record takes at least its flag byte, so a count beyond the area is malformed; this
  // also bounds the allocation below.
  if (count > area.size()) return kRecordAreaMismatch;
  records->reserve(count);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (pos >= area.size()) return kRecordAreaMismatch;
    const std::uint8_t flag = area[pos++];
    const Record* previous = i == 0 ? nullptr : &records->back();
    if (previous == nullptr &&
        (flag & (kLengthFollows | kKeyLengthFollows)) != (kLengthFollows | kKeyLengthFollows)) {
      return kRecordAreaMismatch;
    }
    std::size_t length = previous ? previous->length() : 0;
    std::size_t keyLength = previous ? previous->keyLength : 0;
    if (flag & kLengthFollows) {
      // pos never passes area.size(), so this subtraction cannot wrap.
      if (area.size() - pos < 2) return kRecordAreaMismatch;
      length = getLittle16(area.subspan(pos));
      pos += 2;
    }
    if (flag & kKeyLengthFollows) {
      if (area.size() - pos < 2) return kRecordAreaMismatch;
      keyLength = getLittle16(area.subspan(pos));
      pos += 2;
    }
    const std::size_t s = flag & kMaxShared;
    // Lengths carried over from the previous record are checked too: after L = 20 and K = 9, a
    // flag with bit 7 alone and a new L = 5 fails, because K is still 9. The test length < s also
    // keeps the subtraction below from wrapping.
    if ((previous && s > previous->length()) || (!previous && s != 0) || length < s || keyLength > length ||
        length > kMaxRecordLength) {
      return kRecordAreaMismatch;
    }
    const std::size_t tail = length - s;
    if (area.size() - pos < tail) return kRecordAreaMismatch;
    Record record;
    record.bytes.reserve(length);
    if (s > 0)
      record.bytes.assign(previous->bytes.begin(), previous->bytes.begin() + static_cast<std::ptrdiff_t>(s));
    record.bytes.insert(record.bytes.end(), area.begin() + static_cast<std::ptrdiff_t>(pos),
                        area.begin() + static_cast<std::ptrdiff_t>(pos + tail));
    record.keyLength = static_cast<std::uint16_t>(keyLength);
    pos += tail;
    records->push_back(std::move(record));
  }
  *consumed = pos;
  return kNoCorruption;
}

}  // namespace vorka::tps
