/*
 * Builds the three fixed table layouts the tests work with: a setup record, a message record and a
 * font record with one key. Each accessor hands a list of names, types and widths to laidOut,
 * which turns the widths into offsets by a running sum. The result sits in a function-local
 * static, so it is built on the first call and the returned reference stays valid until the
 * program ends.
 */
#include "tests/support/tps_declarations.h"

#include <string>
#include <utility>
#include <vector>

#include "tests/support/tps_tables.h"

namespace vorka::tps {
namespace {

struct FieldOf {
  const char* name;
  FieldType type;
  std::uint32_t size;
};

// Fields one after another from offset 0, every text a STRING of its width.
Declaration laidOut(std::uint32_t recordLength, const std::vector<FieldOf>& fields) {
  // The record length is taken as given, not summed from the fields, so a changed width must be
  // matched in the number passed in. The setup fields add up to 64 + 1 + 1 + 12 + 2 + 30 + 10 =
  // 120.
  Declaration declaration;
  declaration.recordLength = recordLength;
  std::uint32_t offset = 0;
  for (const FieldOf& field : fields) {
    testing::addField(declaration, field.type, offset, field.name, field.size);
    offset += field.size;
  }
  return declaration;
}

constexpr FieldType kText = FieldType::kString;
constexpr FieldType kByte = FieldType::kByte;

}  // namespace

const Declaration& setupDeclaration() {
  static const Declaration declaration = laidOut(120, {{"CFG:QUAKECFGDIR", kText, 64},
                                                       {"CFG:NAMELENGTH", kByte, 1},
                                                       {"CFG:MESSAGECHAR", kByte, 1},
                                                       {"CFG:NAMESCRIPT", kText, 12},
                                                       {"CFG:MAXLINESPERSCRIPT", FieldType::kShort, 2},
                                                       {"CFG:RESERVED1", kText, 30},
                                                       {"CFG:RESERVED2", kText, 10}});
  return declaration;
}

const Declaration& messageDeclaration() {
  // Test images are filled by byte number, so moving or resizing a field shifts what those bytes
  // mean: SCRIPTNAME starts at 255, SCROLLDIRECTION at 267, MESSAGECHAR at 272, FONT at 273 and
  // OLDQUAKE at 285.
  static const Declaration declaration = laidOut(286, {{"MTB:MESSAGETEXT", kText, 255},
                                                       {"MTB:SCRIPTNAME", kText, 12},
                                                       {"MTB:SCROLLDIRECTION", kByte, 1},
                                                       {"MTB:SCROLLDELAY", kByte, 1},
                                                       {"MTB:ROWDELAY", kByte, 1},
                                                       {"MTB:FULLLINESCROLL", kByte, 1},
                                                       {"MTB:ANONYMOUS", kByte, 1},
                                                       {"MTB:MESSAGECHAR", kByte, 1},
                                                       {"MTB:FONT", kText, 12},
                                                       {"MTB:OLDQUAKE", kByte, 1}});
  return declaration;
}

const Declaration& fontDeclaration() {
  // The lambda lets the key be added before the declaration becomes const.
  static const Declaration declaration = [] {
    Declaration font = laidOut(23, {{"FF:LETTER", kText, 1},
                                    {"FF:STARTCOL", kByte, 1},
                                    {"FF:ENDCOL", kByte, 1},
                                    {"FF:ROW1", kText, 5},
                                    {"FF:ROW2", kText, 5},
                                    {"FF:ROW3", kText, 5},
                                    {"FF:ROW4", kText, 5}});
    Key letterKey;
    letterKey.label = "FF:LETTERKEY";
    letterKey.flags = 0x05;  // duplicates allowed, case-insensitive
    // Field 0 is FF:LETTER, by its position in the list above.
    letterKey.components.push_back({0, false});
    font.keys.push_back(std::move(letterKey));
    return font;
  }();
  return declaration;
}

}  // namespace vorka::tps
