// A record of the TPS tree (key bytes followed by data bytes), the order of record keys,
// the key builders of every record kind, and the byte-order helpers of the format.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace vorka::tps {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// A record of record length L = bytes.size() (0..15093) whose first keyLength bytes
// (keyLength <= L) are its key; the rest is its data part. Only the key orders records.
struct Record {
  Bytes bytes;
  std::uint16_t keyLength = 0;

  [[nodiscard]] std::size_t length() const { return bytes.size(); }
  [[nodiscard]] ByteSpan key() const { return ByteSpan(bytes).first(keyLength); }
  [[nodiscard]] ByteSpan data() const { return ByteSpan(bytes).subspan(keyLength); }

  friend bool operator==(const Record&, const Record&) = default;
};

// Builds a record from its key and data part. REQUIRES: key.size() <= 0xFFFF.
Record makeRecord(ByteSpan key, ByteSpan data = {});

// How many leading bytes of x and y are equal, at most `limit`. Inline, eight bytes at a time:
// the tree compares short keys (9 bytes for a data record) many times per insertion, and the
// page encoder measures every record against the one before, where a call to memcmp costs more
// than the work.
[[nodiscard]] inline std::size_t commonPrefix(const std::uint8_t* x, const std::uint8_t* y,
                                              std::size_t limit) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= limit; i += 8) {
      std::uint64_t u = 0;
      std::uint64_t v = 0;
      std::memcpy(&u, x + i, sizeof u);
      std::memcpy(&v, y + i, sizeof v);
      // The lowest differing byte of the little-endian words is the first differing byte.
      if (u != v) return i + static_cast<std::size_t>(std::countr_zero(u ^ v)) / 8;
    }
  }
  while (i < limit && x[i] == y[i]) ++i;
  return i;
}

// Whether `key` begins with `prefix` (a table's records: its 4-byte number first).
[[nodiscard]] inline bool hasPrefix(ByteSpan key, ByteSpan prefix) {
  return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

// Unsigned byte-wise comparison; on a common prefix the shorter key is the smaller.
// Returns <0, 0 or >0.
[[nodiscard]] inline int compareKeys(ByteSpan a, ByteSpan b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  if (const std::size_t k = commonPrefix(a.data(), b.data(), common); k < common) {
    return a[k] < b[k] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Byte-order helpers. REQUIRE: the span holds the bytes read or written.
[[nodiscard]] std::uint16_t getLittle16(ByteSpan bytes);
[[nodiscard]] std::uint32_t getLittle32(ByteSpan bytes);
[[nodiscard]] std::uint32_t getBig32(ByteSpan bytes);
void putLittle16(std::uint8_t* out, std::uint16_t value);
void putLittle32(std::uint8_t* out, std::uint32_t value);
void putBig32(std::uint8_t* out, std::uint32_t value);

// Key builders; each returns the key bytes of the record kind named (see tps/format.h).
// Table and record numbers are big-endian so that byte order is numeric order.
Bytes tablePrefix(std::uint32_t table, std::uint8_t kind);       // table + kind (5 bytes)
Bytes dataKey(std::uint32_t table, std::uint32_t recordNumber);  // table, F3, record (9)
Bytes statisticsKey(std::uint32_t table, std::uint8_t which);    // table, F6, F3 or key no. (6)
Bytes definitionKey(std::uint32_t table, std::uint16_t block);   // table, FA, block LE (7)
Bytes collationKey(std::uint32_t table);                         // table, FB, 01 (6)
Bytes memoKey(std::uint32_t table, std::uint32_t recordNumber, std::uint8_t memo,
              std::uint16_t sequence);  // table, FC, rec, memo, seq BE (12)
// FE followed by `name` as given; the caller passes the name already in upper case.
Bytes tableNameKey(std::string_view name);
Bytes transactionMarkerKey();  // the single byte FF

}  // namespace vorka::tps
