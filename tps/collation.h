// The character tables with which a table's text keys are built, as its collation record stores
// them (the record's 1153-byte data part).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tps/record.h"

namespace vorka::tps {

// Data part of the collation record:
//   off   size  field
//     0      1  OEM flag: 1 when the table's text is stored in the OEM character set
//     1    256  sort order for ANSI text: byte c of a text key becomes entry c
//   257    256  sort order for OEM text
//   513    256  case map: the other-case form of c, 0 when c has none
//   769    256  character classes: bit 0 upper-case letter, bit 1 lower-case, bit 2 digit
//  1025     64  expansion table: 16 x (character, first, second, reserved); first byte 0 ends it
//  1089     64  a second table, not used when keys are built
inline constexpr std::size_t kCollationDataSize = 1153;

inline constexpr std::uint8_t kUpperCaseClass = 0x01;
inline constexpr std::uint8_t kLowerCaseClass = 0x02;
inline constexpr std::uint8_t kDigitClass = 0x04;

struct Collation {
  bool oem = false;
  std::array<std::uint8_t, 256> ansiOrder{};
  std::array<std::uint8_t, 256> oemOrder{};
  std::array<std::uint8_t, 256> caseMap{};
  std::array<std::uint8_t, 256> classes{};
  std::array<std::uint8_t, 64> expansion{};
  std::array<std::uint8_t, 64> second{};

  friend bool operator==(const Collation&, const Collation&) = default;
};

// The tables this system writes into every table it creates: identity sort orders, A..Z paired
// with a..z in the case map, classes 1 / 2 / 4 for upper case, lower case and digits, both
// 64-byte tables zero.
Collation systemCollation(bool oem = false);

Bytes encodeCollation(const Collation& collation);

// Reads a collation data part. Returns false when `data` holds fewer than 1153 bytes; bytes after
// them are ignored. Any OEM byte other than 0 counts as set.
[[nodiscard]] bool decodeCollation(ByteSpan data, Collation* collation);

}  // namespace vorka::tps
