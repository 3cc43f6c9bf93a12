/*
 * Converts a declaration to its byte stream and back, checks it against the limits, and compares
 * it with a stored stream. serialiseDefinition and parseDefinition walk the same order (head,
 * fields, memos, keys), so a change to one layout needs the same change in the other.
 * definitionMatches does not parse: it serialises again and compares bytes. parseDefinition tests
 * only the shape of the stream, so its result can still have faults that declarationFaults
 * reports.
 */
#include "tps/declaration.h"

#include "platform/errors.h"

namespace vorka::tps {
namespace {

constexpr std::uint8_t kIgnoredKeyFlag = 0x10;

class StreamWriter {
 public:
  void byte(std::uint8_t value) { out_.push_back(value); }
  // Bits above the low 16 are dropped without an error: 65537 is written as 01 00.
  // checkDeclaration bounds the record length and the end of a field, but not the number of fields
  // or memos.
  void u16(std::uint32_t value) {
    out_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out_.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
  // A leading 00 marks the two special forms, and the reader ends any other text at its first 00,
  // so a text must hold no 00 byte of its own. "AB" is written 41 42 00.
  void text(const OptionalText& text) {
    if (!text) {
      byte(0x00);
      byte(0x01);
    } else if (text->empty()) {
      byte(0x00);
      byte(0x00);
    } else {
      for (char c : *text) byte(static_cast<std::uint8_t>(c));
      byte(0x00);
    }
  }
  std::size_t position() const { return out_.size(); }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads the stream with a bounds check on every value; the first shortfall sets failed() and every
// later read yields zeros, so the caller checks once per loop round.
class StreamReader {
 public:
  // The reader keeps a view, so the bytes must outlive it.
  explicit StreamReader(std::span<const std::uint8_t> in) : in_(in) {}
  bool failed() const { return failed_; }
  // Giving 0 after a failure is what makes the failure stick: the size tests in byte(), u16() and
  // text() then fail too, whatever bytes are left.
  std::size_t remaining() const { return failed_ ? 0 : in_.size() - pos_; }

  std::uint8_t byte() {
    if (remaining() < 1) return fail();
    return in_[pos_++];
  }
  std::uint16_t u16() {
    if (remaining() < 2) return fail();
    // Low byte first: the bytes 34 12 read as 1234 hex.
    auto value = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
  }
  OptionalText text() {
    if (remaining() < 1) return failText();
    // A non-empty text cannot begin with 00, so here the second byte decides: 00 is empty, 01 is
    // absent, and any other value fails the stream.
    if (in_[pos_] == 0x00) {
      if (remaining() < 2) return failText();
      std::uint8_t second = in_[pos_ + 1];
      pos_ += 2;
      if (second == 0x00) return std::string();
      if (second == 0x01) return std::nullopt;
      return failText();
    }
    std::size_t end = pos_;
    while (end < in_.size() && in_[end] != 0x00) ++end;
    // The closing 00 must lie inside the span; a text that runs to the end of the input is a
    // shortfall, not a shorter text.
    if (end == in_.size()) return failText();
    std::string value(reinterpret_cast<const char*>(in_.data() + pos_), end - pos_);
    pos_ = end + 1;
    return value;
  }

 private:
  std::uint8_t fail() {
    failed_ = true;
    return 0;
  }
  // Returns an empty text rather than an absent one, so only failed() tells a failed read from a
  // real empty text.
  OptionalText failText() {
    failed_ = true;
    return std::string();
  }
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

bool knownType(FieldType type) {
  auto code = static_cast<unsigned>(type);
  return (code >= 1 && code <= 10) || (code >= 18 && code <= 20) || code == 22;
}

}  // namespace

bool isTextType(FieldType type) {
  return type == FieldType::kString || type == FieldType::kCstring || type == FieldType::kPstring;
}

bool isDecimalType(FieldType type) {
  return type == FieldType::kDecimal || type == FieldType::kPdecimal;
}

// Collects faults instead of stopping at the first. The order of the tests matters, because
// checkDeclaration returns the first nonzero code it finds: the record as a whole, then the
// fields, then the key components.
std::vector<DeclarationFault> declarationFaults(const Declaration& declaration) {
  std::vector<DeclarationFault> faults;
  auto fault = [&](int code, std::string text) { faults.push_back({code, std::move(text)}); };
  if (declaration.recordLength < 1 || declaration.recordLength > kMaxDeclaredRecordLength) {
    fault(kInvalidRecordDeclaration,
          "record length " + std::to_string(declaration.recordLength) + " is outside 1 to 15000");
  }
  if (declaration.keys.size() > kMaxKeys) {
    fault(kInvalidRecordDeclaration, std::to_string(declaration.keys.size()) + " keys, more than 240");
  }
  // Needs i below the field count; the component check below calls it only after its own range
  // test has passed.
  auto fieldName = [&](std::size_t i) {
    return "field " + std::to_string(i) + " (\"" + declaration.fields[i].name + "\")";
  };
  for (std::size_t i = 0; i < declaration.fields.size(); ++i) {
    const Field& field = declaration.fields[i];
    if (field.index != i) {
      fault(0, fieldName(i) + " has index " + std::to_string(field.index) + ", not its position " +
                   std::to_string(i));
    }
    if (field.elementCount == 0) fault(0, fieldName(i) + " has element count 0");
    if (field.overlay > 1) fault(0, fieldName(i) + " has overlay flag " + std::to_string(field.overlay));
    // Any nonzero overlay lifts the type check. An overlay flag of 2 with an unknown type is
    // therefore reported only with code 0, which checkDeclaration passes over.
    if (!knownType(field.type) && field.overlay == 0) {
      fault(kUnsupportedDataType,
            fieldName(i) + " has type code " + std::to_string(static_cast<unsigned>(field.type)));
    }
    // The sum is taken in 64 bits because a 32-bit one could wrap: offset FFFFFFFF plus size 2
    // would give 1 and pass. With record length 100, a field at 96 of size 4 ends at 100 and is
    // accepted.
    if (std::uint64_t{field.offset} + field.size > declaration.recordLength) {
      fault(kInvalidRecordDeclaration,
            fieldName(i) + " ends at byte " + std::to_string(std::uint64_t{field.offset} + field.size) +
                ", past the record length " + std::to_string(declaration.recordLength));
    }
  }
  for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
    const Key& key = declaration.keys[k];
    for (std::size_t c = 0; c < key.components.size(); ++c) {
      const std::string component =
          "key " + std::to_string(k) + " (\"" + key.label + "\") component " + std::to_string(c);
      const std::uint32_t field = key.components[c].field;
      // This range test must come first, as the array test in the other branch indexes the field
      // list.
      if (field >= declaration.fields.size()) {
        fault(kInvalidRecordDeclaration,
              component + " names field " + std::to_string(field) + ", which does not exist");
      } else if (declaration.fields[field].elementCount >= 2) {
        fault(kInvalidFieldTypeDescriptor, component + " names " + fieldName(field) + ", an array");
      }
    }
  }
  return faults;
}

int checkDeclaration(const Declaration& declaration) {
  for (const DeclarationFault& fault : declarationFaults(declaration)) {
    if (fault.code != kOk) return fault.code;
  }
  return kOk;
}

std::vector<std::uint8_t> serialiseDefinition(const Declaration& declaration,
                                              std::vector<std::size_t>* flagOffsets) {
  StreamWriter out;
  bool raw = false;
  // The stream has one version for all memos, so a single raw memo turns it to 2. A declaration
  // with one raw and one plain memo comes back from parseDefinition with both raw.
  for (const Memo& memo : declaration.memos) raw = raw || memo.raw;
  out.u16(raw ? 2 : 1);
  out.u16(declaration.recordLength);
  out.u16(static_cast<std::uint32_t>(declaration.fields.size()));
  out.u16(static_cast<std::uint32_t>(declaration.memos.size()));
  out.u16(static_cast<std::uint32_t>(declaration.keys.size()));
  for (const Field& field : declaration.fields) {
    out.byte(static_cast<std::uint8_t>(field.type));
    out.u16(field.offset);
    // A plain string becomes a present OptionalText, so an empty name is written 00 00 and never
    // as absent.
    out.text(field.name);
    out.u16(field.elementCount);
    out.u16(field.size);
    out.u16(field.overlay);
    out.u16(field.index);
    if (isDecimalType(field.type)) {
      out.byte(field.precision[0]);
      out.byte(field.precision[1]);
    } else if (isTextType(field.type)) {
      out.u16(field.elementLength);
      out.text(field.picture);
    }
  }
  for (const Memo& memo : declaration.memos) {
    out.text(memo.externalName);
    out.text(memo.label);
    out.u16(memo.size);
    out.u16(memo.flags);
  }
  if (flagOffsets) flagOffsets->clear();
  for (const Key& key : declaration.keys) {
    out.text(key.externalName);
    out.text(key.label);
    // Taken before the flags byte is written, so the position is that byte's own offset. With no
    // fields or memos, a first key with absent external name and label "K" has it at 10 + 2 + 2 =
    // 14.
    if (flagOffsets) flagOffsets->push_back(out.position());
    out.byte(key.flags);
    out.u16(static_cast<std::uint32_t>(key.components.size()));
    for (const KeyComponent& component : key.components) {
      out.u16(component.field);
      out.u16(component.descending ? 1 : 0);
    }
  }
  return out.take();
}

// Builds into a local result and moves it out only at the end, so on failure *declaration keeps
// its former value.
int parseDefinition(std::span<const std::uint8_t> stream, Declaration* declaration) {
  StreamReader in(stream);
  Declaration result;
  std::uint16_t version = in.u16();
  result.recordLength = in.u16();
  std::uint16_t fieldCount = in.u16();
  std::uint16_t memoCount = in.u16();
  std::uint16_t keyCount = in.u16();
  if (in.failed() || (version != 1 && version != 2)) return kInvalidRecordDeclaration;

  // Every entry takes at least 10 bytes (field), 6 (memo) or 7 (key): a count that the remaining
  // bytes cannot hold is refused before anything is reserved for it.
  for (std::uint16_t i = 0; i < fieldCount; ++i) {
    if (in.remaining() < 10) return kInvalidRecordDeclaration;
    Field field;
    field.type = static_cast<FieldType>(in.byte());
    field.offset = in.u16();
    field.name = in.text().value_or(std::string());
    field.elementCount = in.u16();
    field.size = in.u16();
    field.overlay = in.u16();
    field.index = in.u16();
    // The type code decides which extra values follow, by the same two tests as in
    // serialiseDefinition. If they disagreed, every later read would start at the wrong byte.
    if (isDecimalType(field.type)) {
      field.precision[0] = in.byte();
      field.precision[1] = in.byte();
    } else if (isTextType(field.type)) {
      field.elementLength = in.u16();
      field.picture = in.text().value_or(std::string());
    }
    if (in.failed()) return kInvalidRecordDeclaration;
    result.fields.push_back(std::move(field));
  }
  for (std::uint16_t i = 0; i < memoCount; ++i) {
    if (in.remaining() < 6) return kInvalidRecordDeclaration;
    Memo memo;
    memo.externalName = in.text();
    memo.label = in.text().value_or(std::string());
    memo.size = in.u16();
    memo.flags = in.u16();
    memo.raw = version == 2;
    if (in.failed()) return kInvalidRecordDeclaration;
    result.memos.push_back(std::move(memo));
  }
  for (std::uint16_t i = 0; i < keyCount; ++i) {
    if (in.remaining() < 7) return kInvalidRecordDeclaration;
    Key key;
    key.externalName = in.text();
    key.label = in.text().value_or(std::string());
    key.flags = in.byte();
    std::uint16_t componentCount = in.u16();
    // A component takes 4 bytes, so 11 remaining bytes allow at most 2. failed() is tested as well
    // because a failed count reads as 0, and 0 components would pass the size test.
    if (in.failed() || in.remaining() / 4 < componentCount) return kInvalidRecordDeclaration;
    for (std::uint16_t c = 0; c < componentCount; ++c) {
      KeyComponent component;
      component.field = in.u16();
      // Any nonzero value means descending, but serialiseDefinition writes 1: a stored 2 does not
      // survive a round trip.
      component.descending = in.u16() != 0;
      key.components.push_back(component);
    }
    if (in.failed()) return kInvalidRecordDeclaration;
    result.keys.push_back(std::move(key));
  }
  *declaration = std::move(result);
  return kOk;
}

bool definitionMatches(const Declaration& declaration, std::span<const std::uint8_t> stored) {
  std::vector<std::size_t> flagOffsets;
  std::vector<std::uint8_t> rebuilt = serialiseDefinition(declaration, &flagOffsets);
  // Also keeps stored[i] in range below. Extra bytes at the end of `stored` are not looked at.
  if (stored.size() < rebuilt.size()) return false;
  std::size_t nextFlag = 0;
  for (std::size_t i = 0; i < rebuilt.size(); ++i) {
    std::uint8_t mask = 0xFF;
    // The offsets rise in key order, so one cursor moving along with i finds each flags byte
    // without a search.
    if (nextFlag < flagOffsets.size() && flagOffsets[nextFlag] == i) {
      // The mask is EF: flags 13 and 03 (hex) count as equal, 13 and 01 do not.
      mask = static_cast<std::uint8_t>(~kIgnoredKeyFlag);
      ++nextFlag;
    }
    if ((rebuilt[i] & mask) != (stored[i] & mask)) return false;
  }
  return true;
}

}  // namespace vorka::tps
