// The table declaration: the record layout and keys of a TPS table, the definition stream into
// which it is serialised (and back), and the checks a declaration must pass before it is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorka::tps {

// Type code of a field as the definition stream stores it. A stored file may hold codes outside
// this list (on overlays); the enum's underlying byte keeps any of them.
enum class FieldType : std::uint8_t {
  kByte = 1,
  kShort = 2,
  kUshort = 3,
  kDate = 4,
  kTime = 5,
  kLong = 6,
  kUlong = 7,
  kSreal = 8,
  kReal = 9,
  kDecimal = 10,
  kPdecimal = 11,
  kString = 18,
  kCstring = 19,
  kPstring = 20,
  kGroup = 22,
};

// True for the types whose stream entry carries a length per element and a picture.
bool isTextType(FieldType type);
// True for the types whose stream entry carries two precision bytes.
bool isDecimalType(FieldType type);

// A text of the stream: absent (std::nullopt, written 00 01) or a text (empty written 00 00,
// otherwise its bytes and one 00). Only key and memo external names are ever absent; an absent
// text read where the layout allows none is read as empty.
using OptionalText = std::optional<std::string>;

struct Field {
  FieldType type = FieldType::kByte;
  std::uint32_t offset = 0;  // byte offset in the record
  std::string name;          // stored name, e.g. "MTB:MESSAGETEXT"
  std::uint32_t elementCount = 1;
  std::uint32_t size = 0;                   // total size in bytes, all elements
  std::uint32_t overlay = 0;                // 1 when the field shares its bytes with an earlier field
  std::uint32_t index = 0;                  // 0-based position in the field list
  std::array<std::uint8_t, 2> precision{};  // DECIMAL, PDECIMAL only
  std::uint32_t elementLength = 0;          // text types only: length per element
  std::string picture;                      // text types only
};

struct Memo {
  OptionalText externalName;
  std::string label;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
  // A memo of raw bytes; the stream records it only as version 2, so a parsed declaration of
  // version 2 marks every memo raw.
  bool raw = false;
};

struct KeyComponent {
  std::uint32_t field = 0;  // index into Declaration::fields
  bool descending = false;
};

struct Key {
  OptionalText externalName;
  std::string label;       // e.g. "FF:LETTERKEY"
  std::uint8_t flags = 0;  // KeyFlags of tps/keys.h
  std::vector<KeyComponent> components;
};

struct Declaration {
  std::uint32_t recordLength = 0;
  std::vector<Field> fields;  // in record order
  std::vector<Memo> memos;
  std::vector<Key> keys;  // key number = position
  bool oem = false;       // text stored in the OEM character set
  bool createAttribute = true;
};

// Limits of a declaration.
inline constexpr std::uint32_t kMaxDeclaredRecordLength = 15000;
inline constexpr std::size_t kMaxKeys = 240;

// The checks made on a declaration before it is used: 0, or kInvalidRecordDeclaration (47) for a
// record length outside 1..15000, more than 240 keys, a field whose bytes lie outside the record
// or a key component naming no field; kUnsupportedDataType (79) for a field type outside 1..10,
// 18..20, 22 that is not an overlay; kInvalidFieldTypeDescriptor (75) for a key component that is
// an array. The record's own GROUP descriptor is implied by the declaration as a whole (the
// stream does not carry it), so that check always passes here.
[[nodiscard]] int checkDeclaration(const Declaration& declaration);

// One fault of a declaration against the limits of its data model, in words ("field 1
// (\"FF:STARTCOL\") has index 2049, not its position 1"), with the code with which
// checkDeclaration refuses it, or 0 for a fault that a reader reads past: a field index that is
// not the field's position, an element count of 0, an overlay flag other than 0 and 1.
struct DeclarationFault {
  int code = 0;
  std::string text;
};
// Every fault of `declaration`, the refusals in the order in which checkDeclaration meets them.
[[nodiscard]] std::vector<DeclarationFault> declarationFaults(const Declaration& declaration);

// The definition stream of `declaration`: 16-bit values low byte first (the low 16 bits of a
// wider value), texts as described at OptionalText. When `flagOffsets` is given, it receives the
// stream offset of every key's flags byte, in key order.
std::vector<std::uint8_t> serialiseDefinition(const Declaration& declaration,
                                              std::vector<std::size_t>* flagOffsets = nullptr);

// Reads a definition stream back into a declaration. Every count and length is checked against
// the bytes that remain, so any input either parses or fails with kInvalidRecordDeclaration (47);
// bytes after the last key are ignored (a stored stream may be followed by zero filler). The
// parsed declaration has oem false; the caller takes the OEM flag from the collation record.
[[nodiscard]] int parseDefinition(std::span<const std::uint8_t> stream, Declaration* declaration);

// Compares a stored stream with the stream rebuilt from a declaration: equal byte for byte over
// the rebuilt stream's length, except bit 4 (10 hex) of every key's flags byte. `stored` shorter
// than the rebuilt stream differs.
bool definitionMatches(const Declaration& declaration, std::span<const std::uint8_t> stored);

}  // namespace vorka::tps
