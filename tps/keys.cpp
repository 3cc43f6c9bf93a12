/*
 * Turns a record image into the byte string by which a key sorts it. buildKeyEntry first lets
 * isBlankComponent decide whether an optional key skips the record, then appends one encoded
 * component after another to the table prefix and closes with the record number. encodeComponent
 * copies the raw field and rewrites it in place, passing text through convertText. Since a
 * component keeps its field's size, components line up across the entries of a key without
 * separators.
 */
#include "tps/keys.h"

#include <algorithm>

#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

// Text conversion of a component: case folding, expansion, then the sort order.
void convertText(std::uint8_t* text, std::size_t size, bool caseInsensitive, const Collation& collation) {
  if (caseInsensitive) {
    for (std::size_t i = 0; i < size; ++i) {
      if (collation.classes[text[i]] & kUpperCaseClass) text[i] = collation.caseMap[text[i]];
    }
  }
  if (collation.expansion[0] != 0) {
    // A replaced character becomes two bytes, so the result is never shorter than the field; the
    // copy back drops whatever runs past its end. With "a" expanding to "xy", the 3-byte text
    // "abc" gives "xybc" and keeps "xyb".
    Bytes expanded;
    expanded.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
      bool replaced = false;
      for (std::size_t e = 0; e + 3 < collation.expansion.size() && collation.expansion[e] != 0; e += 4) {
        if (collation.expansion[e] == text[i]) {
          expanded.push_back(collation.expansion[e + 1]);
          expanded.push_back(collation.expansion[e + 2]);
          replaced = true;
          break;
        }
      }
      if (!replaced) expanded.push_back(text[i]);
    }
    std::copy_n(expanded.begin(), size, text);
  }
  const auto& order = collation.oem ? collation.oemOrder : collation.ansiOrder;
  for (std::size_t i = 0; i < size; ++i) text[i] = order[text[i]];
}

}  // namespace

void encodeComponent(const Field& field, bool descending, bool caseInsensitive, const Collation& collation,
                     ByteSpan image, Bytes* out) {
  const std::size_t size = field.size;
  const std::size_t start = out->size();
  out->insert(out->end(), image.begin() + field.offset, image.begin() + field.offset + size);
  // Taken only after the insert, which may reallocate the buffer.
  std::uint8_t* c = out->data() + start;
  bool invert = descending;
  switch (field.type) {
    case FieldType::kShort:
    case FieldType::kLong:
      std::reverse(c, c + size);
      // Flipping the sign bit puts negatives first: as a 2-byte value, -1 becomes 7F FF, 0 becomes
      // 80 00 and 1 becomes 80 01.
      if (size > 0) c[0] ^= 0x80;
      break;
    case FieldType::kUshort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kUlong:
      std::reverse(c, c + size);
      break;
    case FieldType::kSreal:
    case FieldType::kReal:
      std::reverse(c, c + size);
      if (size > 0) {
        if (c[0] & 0x80) {
          // A larger magnitude must sort lower among negatives, so all bytes are inverted, which
          // also clears the sign bit. In a descending component the two inversions cancel.
          invert = !invert;
        } else {
          c[0] |= 0x80;
        }
      }
      break;
    case FieldType::kDecimal:
      if (size > 0) {
        // A nonzero high nibble marks a negative. First byte 05 ends as 85, while F5 becomes 05,
        // then 85, and 7A once inverted.
        if (c[0] & 0xF0) {
          c[0] &= 0x0F;
          invert = !invert;
        }
        c[0] ^= 0x80;
      }
      break;
    case FieldType::kString:
    case FieldType::kGroup:
      convertText(c, size, caseInsensitive, collation);
      break;
    case FieldType::kCstring: {
      std::uint8_t* end = std::find(c, c + size, std::uint8_t{0});
      // Clears leftovers behind the terminator, so that equal strings give equal keys.
      std::fill(end, c + size, std::uint8_t{0});
      convertText(c, size, caseInsensitive, collation);
      break;
    }
    case FieldType::kPstring:
      if (size > 0) {
        // The length byte is capped to the field, then overwritten as the text moves down: 02 "A"
        // "B" "x" becomes "A" "B" 00 00.
        std::size_t count = std::min<std::size_t>(c[0], size - 1);
        std::copy(c + 1, c + 1 + count, c);
        std::fill(c + count, c + size, std::uint8_t{0});
      }
      convertText(c, size, caseInsensitive, collation);
      break;
    default:
      break;
  }
  if (invert) {
    for (std::size_t i = 0; i < size; ++i) c[i] = static_cast<std::uint8_t>(~c[i]);
  }
}

bool isBlankComponent(const Field& field, ByteSpan image) {
  ByteSpan bytes = image.subspan(field.offset, field.size);
  switch (field.type) {
    case FieldType::kString:
    case FieldType::kGroup:
      return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == ' '; });
    case FieldType::kCstring:
    case FieldType::kPstring:
      return bytes.empty() || bytes[0] == 0;
    default:
      return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
  }
}

int buildKeyEntry(std::uint32_t table, const Declaration& declaration, std::size_t keyNumber,
                  const Collation& collation, ByteSpan image, std::uint32_t recordNumber,
                  std::optional<Record>* entry) {
  entry->reset();
  const Key& key = declaration.keys[keyNumber];
  if (key.flags & kKeyOptional) {
    bool allBlank = std::all_of(key.components.begin(), key.components.end(), [&](const KeyComponent& k) {
      return isBlankComponent(declaration.fields[k.field], image);
    });
    if (allBlank) return kNoCorruption;
  }
  Bytes bytes = tablePrefix(table, static_cast<std::uint8_t>(keyNumber));
  for (const KeyComponent& component : key.components) {
    encodeComponent(declaration.fields[component.field], component.descending,
                    (key.flags & kKeyCaseInsensitive) != 0, collation, image, &bytes);
  }
  std::uint8_t number[4];
  // Big-endian and never inverted, so duplicates sort by ascending record number even under
  // descending components.
  putBig32(number, recordNumber);
  bytes.insert(bytes.end(), number, number + 4);
  if (bytes.size() > kMaxRecordLength) return kRecordTooLong;
  // Without duplicates the number stays outside the key, so two records with equal components get
  // the same key and collide.
  auto keyLength = static_cast<std::uint16_t>((key.flags & kKeyDuplicates) ? bytes.size() : bytes.size() - 4);
  *entry = Record{std::move(bytes), keyLength};
  return kNoCorruption;
}

}  // namespace vorka::tps
