/*
 * Builds the table declarations under which the setup, message and font files are opened and
 * written. fromLayout turns a record layout into a declaration, and the font's gets a key on top.
 * Each is built on the first call of its function and shared from then on, so callers may keep the
 * reference.
 */
#include "data/system_declarations.h"

#include <span>
#include <string>

#include "records/records.h"

namespace vorka::data {
namespace {

using tps::Field;
using tps::FieldType;
using tps::Key;

FieldType storedType(records::FieldType type) {
  switch (type) {
    case records::FieldType::kText:
      return FieldType::kString;
    case records::FieldType::kByte:
      return FieldType::kByte;
    case records::FieldType::kShort:
      return FieldType::kShort;
  }
  // Reached only by a value outside the three cases; a new field type would be stored as a BYTE
  // until it has a case of its own.
  return FieldType::kByte;
}

Declaration fromLayout(std::string_view prefix, std::size_t recordLength,
                       std::span<const records::FieldDescriptor> layout) {
  Declaration declaration;
  declaration.recordLength = static_cast<std::uint32_t>(recordLength);
  for (const records::FieldDescriptor& descriptor : layout) {
    Field field;
    field.type = storedType(descriptor.type);
    field.offset = static_cast<std::uint32_t>(descriptor.offset);
    field.name = std::string(prefix) + std::string(descriptor.name);
    field.size = static_cast<std::uint32_t>(descriptor.width);
    // Taken before the push_back, so the first field gets 0 and the numbers follow the layout's
    // order.
    field.index = static_cast<std::uint32_t>(declaration.fields.size());
    if (field.type == FieldType::kString) field.elementLength = field.size;
    declaration.fields.push_back(std::move(field));
  }
  return declaration;
}

}  // namespace

const Declaration& setupDeclaration() {
  static const Declaration declaration =
      fromLayout("CFG:", records::SetupRecord::kSize, records::SetupRecord::kFields);
  return declaration;
}

const Declaration& messageDeclaration() {
  static const Declaration declaration =
      fromLayout("MTB:", records::MessageRecord::kSize, records::MessageRecord::kFields);
  return declaration;
}

const Declaration& fontDeclaration() {
  // The lambda lets the key be added before the constant is initialised, so no caller sees the
  // declaration without it.
  static const Declaration declaration = [] {
    Declaration font = fromLayout("FF:", records::LetterRecord::kSize, records::LetterRecord::kFields);
    Key letterKey;
    letterKey.label = "FF:LETTERKEY";
    letterKey.flags = 0x05;  // duplicates allowed, case-insensitive
    letterKey.components.push_back({0, false});
    font.keys.push_back(std::move(letterKey));
    return font;
  }();
  return declaration;
}

}  // namespace vorka::data
