// The four records every layer shares, as values and as their stored byte images: the message,
// the setup, the letter (one glyph of a font) and the script line. Fields are packed in stored
// order with no gaps; SHORT fields are little-endian. Member names are the stored field names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/fixed_text.h"

namespace vorka::records {

enum class FieldType : std::uint8_t {
  kText,   // fixed text of `width` bytes
  kByte,   // unsigned 8-bit
  kShort,  // signed 16-bit, little-endian
};

// One field of a record's byte image. A caller names it with its own prefix: "MTB:" + name.
struct FieldDescriptor {
  std::string_view name;
  std::size_t offset;
  FieldType type;
  std::size_t width;  // bytes in the image: the text width, 1 for BYTE, 2 for SHORT
};

struct MessageRecord {
  static constexpr std::size_t kSize = 286;
  using Bytes = std::array<std::uint8_t, kSize>;

  FixedText<255> MESSAGETEXT;
  FixedText<12> SCRIPTNAME;
  std::uint8_t SCROLLDIRECTION = 0;  // entry effect 1..5; other codes write an empty script
  std::uint8_t SCROLLDELAY = 0;      // waits after each scroll frame
  std::uint8_t ROWDELAY = 0;         // waits after each completed line
  std::uint8_t FULLLINESCROLL = 0;   // exit scroll 1..5; other codes behave as 1
  std::uint8_t ANONYMOUS = 0;        // 1: SAY lines carry a carriage return, lines use 35 columns
  std::uint8_t MESSAGECHAR = 0;      // ink character; 0 takes the setup's
  FixedText<12> FONT;
  std::uint8_t OLDQUAKE = 0;  // 1: SAY lines have no closing quote

  static constexpr std::array<FieldDescriptor, 10> kFields{{
      {"MESSAGETEXT", 0, FieldType::kText, 255},
      {"SCRIPTNAME", 255, FieldType::kText, 12},
      {"SCROLLDIRECTION", 267, FieldType::kByte, 1},
      {"SCROLLDELAY", 268, FieldType::kByte, 1},
      {"ROWDELAY", 269, FieldType::kByte, 1},
      {"FULLLINESCROLL", 270, FieldType::kByte, 1},
      {"ANONYMOUS", 271, FieldType::kByte, 1},
      {"MESSAGECHAR", 272, FieldType::kByte, 1},
      {"FONT", 273, FieldType::kText, 12},
      {"OLDQUAKE", 285, FieldType::kByte, 1},
  }};

  // Texts blank, numbers 0.
  void clear() { *this = MessageRecord{}; }
  // The values a newly added message starts with.
  static MessageRecord newMessageDefaults();

  Bytes toBytes() const;
  static MessageRecord fromBytes(std::span<const std::uint8_t, kSize> bytes);
};

struct SetupRecord {
  static constexpr std::size_t kSize = 120;
  using Bytes = std::array<std::uint8_t, kSize>;

  FixedText<64> QUAKECFGDIR;  // script directory, Windows style, ends with a backslash
  std::uint8_t NAMELENGTH = 0;
  std::uint8_t MESSAGECHAR = 0;  // default ink character
  FixedText<12> NAMESCRIPT;      // kept as read, used by nothing
  std::int16_t MAXLINESPERSCRIPT = 0;
  FixedText<30> RESERVED1;
  FixedText<10> RESERVED2;

  static constexpr std::array<FieldDescriptor, 7> kFields{{
      {"QUAKECFGDIR", 0, FieldType::kText, 64},
      {"NAMELENGTH", 64, FieldType::kByte, 1},
      {"MESSAGECHAR", 65, FieldType::kByte, 1},
      {"NAMESCRIPT", 66, FieldType::kText, 12},
      {"MAXLINESPERSCRIPT", 78, FieldType::kShort, 2},
      {"RESERVED1", 80, FieldType::kText, 30},
      {"RESERVED2", 110, FieldType::kText, 10},
  }};

  void clear() { *this = SetupRecord{}; }
  // The values offered when no setup record exists yet.
  static SetupRecord setupDefaults();

  Bytes toBytes() const;
  static SetupRecord fromBytes(std::span<const std::uint8_t, kSize> bytes);
};

// One glyph: four rows of five cells, "X" for ink. STARTCOL..ENDCOL are the inked columns (1..5),
// both 0 for a glyph without ink.
struct LetterRecord {
  static constexpr std::size_t kSize = 23;
  using Bytes = std::array<std::uint8_t, kSize>;

  FixedText<1> LETTER;
  std::uint8_t STARTCOL = 0;
  std::uint8_t ENDCOL = 0;
  FixedText<5> ROW1;
  FixedText<5> ROW2;
  FixedText<5> ROW3;
  FixedText<5> ROW4;

  static constexpr std::array<FieldDescriptor, 7> kFields{{
      {"LETTER", 0, FieldType::kText, 1},
      {"STARTCOL", 1, FieldType::kByte, 1},
      {"ENDCOL", 2, FieldType::kByte, 1},
      {"ROW1", 3, FieldType::kText, 5},
      {"ROW2", 8, FieldType::kText, 5},
      {"ROW3", 13, FieldType::kText, 5},
      {"ROW4", 18, FieldType::kText, 5},
  }};

  void clear() { *this = LetterRecord{}; }
  // Row k (1..4) of the glyph. REQUIRES: 1 <= k <= 4.
  const FixedText<5>& row(int k) const;

  Bytes toBytes() const;
  static LetterRecord fromBytes(std::span<const std::uint8_t, kSize> bytes);
};

struct ScriptLineRecord {
  static constexpr std::size_t kSize = 1024;
  using Bytes = std::array<std::uint8_t, kSize>;

  FixedText<1024> OUTPUTLINE;

  static constexpr std::array<FieldDescriptor, 1> kFields{{
      {"OUTPUTLINE", 0, FieldType::kText, 1024},
  }};

  void clear() { *this = ScriptLineRecord{}; }

  Bytes toBytes() const;
  static ScriptLineRecord fromBytes(std::span<const std::uint8_t, kSize> bytes);
};

}  // namespace vorka::records
