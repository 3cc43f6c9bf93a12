/*
 * Converts the character tables of a collation between the struct and a flat byte record, and
 * builds the default set. Encoding and decoding go through one list of offsets, so a table moved
 * in one direction moves in the other too.
 */
#include "tps/collation.h"

#include <algorithm>

namespace vorka::tps {
namespace {

// Each offset is the one before plus the size of the table there: 1 + 256 = 257, up to 1025 + 64 =
// 1089, whose 64 bytes end at 1153, the record size.
constexpr std::size_t kAnsiOrderOffset = 1;
constexpr std::size_t kOemOrderOffset = 257;
constexpr std::size_t kCaseMapOffset = 513;
constexpr std::size_t kClassesOffset = 769;
constexpr std::size_t kExpansionOffset = 1025;
constexpr std::size_t kSecondOffset = 1089;

// Does no bounds check: the caller must have sized the buffer to hold offset + N bytes.
template <std::size_t N>
void put(Bytes& out, std::size_t offset, const std::array<std::uint8_t, N>& table) {
  std::copy(table.begin(), table.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <std::size_t N>
void get(ByteSpan in, std::size_t offset, std::array<std::uint8_t, N>& table) {
  std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(offset), N, table.begin());
}

}  // namespace

Collation systemCollation(bool oem) {
  Collation collation;
  collation.oem = oem;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int c = 0; c < 256; ++c) {
    auto byte = static_cast<std::uint8_t>(c);
    collation.ansiOrder[c] = byte;
    collation.oemOrder[c] = byte;
    // 'A' (65) maps to 97 and 'a' back to 65; bytes outside the letters keep the zero from
    // initialization, meaning no other case.
    if (c >= 'A' && c <= 'Z') {
      collation.caseMap[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
      collation.classes[c] = kUpperCaseClass;
    } else if (c >= 'a' && c <= 'z') {
      collation.caseMap[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
      collation.classes[c] = kLowerCaseClass;
    } else if (c >= '0' && c <= '9') {
      collation.classes[c] = kDigitClass;
    }
  }
  return collation;
}

Bytes encodeCollation(const Collation& collation) {
  Bytes out(kCollationDataSize, 0);
  out[0] = collation.oem ? 1 : 0;
  put(out, kAnsiOrderOffset, collation.ansiOrder);
  put(out, kOemOrderOffset, collation.oemOrder);
  put(out, kCaseMapOffset, collation.caseMap);
  put(out, kClassesOffset, collation.classes);
  put(out, kExpansionOffset, collation.expansion);
  put(out, kSecondOffset, collation.second);
  return out;
}

bool decodeCollation(ByteSpan data, Collation* collation) {
  // This check must precede the reads below, which are unchecked. On failure *collation keeps its
  // old value.
  if (data.size() < kCollationDataSize) return false;
  Collation result;
  result.oem = data[0] != 0;
  get(data, kAnsiOrderOffset, result.ansiOrder);
  get(data, kOemOrderOffset, result.oemOrder);
  get(data, kCaseMapOffset, result.caseMap);
  get(data, kClassesOffset, result.classes);
  get(data, kExpansionOffset, result.expansion);
  get(data, kSecondOffset, result.second);
  *collation = result;
  return true;
}

}  // namespace vorka::tps
