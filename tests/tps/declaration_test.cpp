/*
 * Pins the byte layout of a table's definition stream and of the bookkeeping records stored with
 * it. Hand-written bytes are compared with what the serialiser makes from the shared sample
 * declarations; streams are then parsed and serialised again, cut short and damaged. The
 * declaration checks put one change at a time into a sound declaration and compare two views of
 * it: the single code from checkDeclaration and the texts from declarationFaults.
 */
#include "tps/declaration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/tps_declarations.h"
#include "tps/collation.h"
#include "tps/table_records.h"

namespace vorka::tps {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}
// Texts are stored with a terminating zero and no length, so a name takes its length plus one
// byte.
void appendText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// The font file's stream, byte by byte from the format's rules.
Bytes fontStream() {
  Bytes s;
  // The header is ten bytes of 16-bit little-endian values: version 1, record length 0x17 = 23,
  // seven fields in bytes 4 and 5, and one key in bytes 8 and 9.
  append(s, {0x01, 0x00, 0x17, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00});
  // A field starts with its type code and a 16-bit offset, before the name.
  append(s, {0x12, 0x00, 0x00});
  appendText(s, "FF:LETTER");
  // After the name come element count 1, size 1, overlay 0 and index 0. A text field adds its
  // element length and its picture, which is empty here and written as 00 00.
  append(s, {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
  append(s, {0x01, 0x01, 0x00});
  appendText(s, "FF:STARTCOL");
  // A BYTE field ends after its index, with no text part.
  append(s, {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00});
  append(s, {0x01, 0x02, 0x00});
  appendText(s, "FF:ENDCOL");
  append(s, {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00});
  // Each row is 5 bytes long, so the offsets run 3, 8, 13, 18 and the last row ends at 18 + 5 =
  // 23, the record length.
  const int offsets[] = {0x03, 0x08, 0x0D, 0x12};
  for (int row = 0; row < 4; ++row) {
    append(s, {0x12, offsets[row], 0x00});
    appendText(s, "FF:ROW" + std::to_string(row + 1));
    append(s, {0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 3 + row, 0x00, 0x05, 0x00, 0x00, 0x00});
  }
  // 00 01 marks the key's external name as absent, unlike 00 00, which is a text that is present
  // but empty.
  append(s, {0x00, 0x01});
  appendText(s, "FF:LETTERKEY");
  // Flags 0x05, one component, field 0, ascending: these seven bytes end the stream.
  append(s, {0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
  return s;
}

Bytes slice(const Bytes& s, std::size_t from, std::size_t n) {
  return Bytes(s.begin() + static_cast<std::ptrdiff_t>(from),
               s.begin() + static_cast<std::ptrdiff_t>(from + n));
}

TEST(DefinitionStream, FontStreamIsExactly193Bytes) {
  Bytes expected = fontStream();
  ASSERT_EQ(expected.size(), 193u);
  EXPECT_EQ(serialiseDefinition(fontDeclaration()), expected);
}

TEST(DefinitionStream, MessageAndSetupStreamsHaveTheirLengthsAndLandmarks) {
  Bytes message = serialiseDefinition(messageDeclaration());
  ASSERT_EQ(message.size(), 283u);
  // Record length 0x011E = 286, ten fields and no keys.
  EXPECT_EQ(slice(message, 0, 10), (Bytes{0x01, 0x00, 0x1E, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}));
  Bytes first{0x12, 0x00, 0x00};
  appendText(first, "MTB:MESSAGETEXT");
  append(first, {0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00});
  EXPECT_EQ(slice(message, 10, first.size()), first);
  Bytes last{0x01, 0x1D, 0x01};  // OLDQUAKE: BYTE at 285, index 9, ends the stream
  appendText(last, "MTB:OLDQUAKE");
  append(last, {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00});
  EXPECT_EQ(slice(message, message.size() - last.size(), last.size()), last);

  Bytes setup = serialiseDefinition(setupDeclaration());
  ASSERT_EQ(setup.size(), 215u);
  EXPECT_EQ(slice(setup, 0, 10), (Bytes{0x01, 0x00, 0x78, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00}));
  // The trailing 12 50 00 belongs to the next field, a text at offset 80 = 78 + 2. Including it
  // proves that nothing follows the SHORT's index.
  Bytes shortField{0x02, 0x4E, 0x00};  // SHORT at 78, index 4, no text part
  appendText(shortField, "CFG:MAXLINESPERSCRIPT");
  append(shortField, {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x12, 0x50, 0x00});
  // A std::string is used for its substring search; both strings are built from ranges, so the
  // zero bytes inside them count.
  std::string setupText(setup.begin(), setup.end());
  EXPECT_NE(setupText.find(std::string(shortField.begin(), shortField.end())), std::string::npos);
}

TEST(DefinitionStream, TextsAndWideValues) {
  Declaration d;
  d.recordLength = 0x12345;  // only the low 16 bits are kept
  Key absent;
  absent.label = "";  // empty text
  d.keys.push_back(absent);
  Key named;
  named.externalName = "X";
  named.label = "L";
  named.flags = 0x21;
  // Field 7 does not exist in this declaration: serialising writes the number without looking it
  // up.
  named.components.push_back({7, true});
  d.keys.push_back(named);
  Bytes expected{0x01, 0x00, 0x45, 0x23, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,  //
                 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                    // absent, empty, 0, 0
                 'X',  0x00, 'L',  0x00, 0x21, 0x01, 0x00, 0x07, 0x00, 0x01, 0x00};
  EXPECT_EQ(serialiseDefinition(d), expected);
}

TEST(DefinitionStream, ParsesBackToTheSameStream) {
  Declaration withAll = fontDeclaration();
  Field decimal;
  decimal.type = FieldType::kDecimal;
  decimal.name = "T:AMOUNT";
  decimal.size = 5;
  decimal.precision = {9, 2};
  withAll.fields.push_back(decimal);
  withAll.memos.push_back({std::nullopt, "T:NOTE", 1000, 3, true});
  // The cast gives the address of withAll the same pointer type as the others, because a braced
  // list in a range-for must deduce a single element type.
  for (const Declaration* d : {&setupDeclaration(), &messageDeclaration(), &fontDeclaration(),
                               const_cast<const Declaration*>(&withAll)}) {
    Bytes stream = serialiseDefinition(*d);
    Bytes padded = stream;
    padded.resize(stream.size() + 40, 0);  // zero filler after the last key is ignored
    Declaration parsed;
    ASSERT_EQ(parseDefinition(padded, &parsed), kOk);
    // Comparing streams covers every serialised part at once, including the added DECIMAL field
    // and memo in the last round.
    EXPECT_EQ(serialiseDefinition(parsed), stream);
    ASSERT_EQ(parsed.fields.size(), d->fields.size());
    EXPECT_EQ(parsed.fields.front().name, d->fields.front().name);
  }
}

TEST(DefinitionStream, RejectsMalformedStreams) {
  Bytes font = fontStream();
  // Lengths 0 to 192 each lack at least the last byte, so the parser has to notice the end of
  // input wherever it falls.
  for (std::size_t n = 0; n < font.size(); ++n) {
    Declaration parsed;
    EXPECT_EQ(parseDefinition(Bytes(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(n)), &parsed),
              kInvalidRecordDeclaration)
        << "cut at " << n;
  }
  // Each case damages one byte. After the zero of an empty text the next byte may be 0 or 1, so 2
  // at offset 34 is refused. Offsets 5 and 188 are the high bytes of 16-bit counts, which then
  // claim 65287 fields or 65281 components, far more than the stream holds.
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"version 3", 0, 0x03},
      {"text marker 00 02 for the picture", 34, 0x02},
      {"field count 0xFF07", 5, 0xFF},
      {"component count 0xFF01", 188, 0xFF},
  };
  ASSERT_EQ(font[33], 0x00);  // LETTER's empty picture: 00 00 at 33..34
  ASSERT_EQ(font[188], 0x00);
  for (const Case& c : cases) {
    Bytes bad = font;
    bad[c.at] = c.value;
    Declaration parsed;
    EXPECT_EQ(parseDefinition(bad, &parsed), kInvalidRecordDeclaration) << c.what;
  }
}

TEST(DefinitionStream, MatchIgnoresOnlyBit4OfKeyFlags) {
  Bytes stored = fontStream();
  // The tail of the key is flags (1 byte), component count (2), field (2) and direction (2), so
  // the flags lie at 193 - 7 = 186.
  const std::size_t flags = stored.size() - 7;
  ASSERT_EQ(stored[flags], 0x05);
  struct Case {
    std::uint8_t flags;
    bool matches;
  } cases[] = {{0x05, true}, {0x15, true}, {0x04, false}, {0x25, false}};
  // 0x15 differs from the declared 0x05 in bit 4 alone; 0x04 lacks bit 0 and 0x25 adds bit 5, so
  // those two do not match.
  for (const Case& c : cases) {
    stored[flags] = c.flags;
    EXPECT_EQ(definitionMatches(fontDeclaration(), stored), c.matches) << int{c.flags};
  }
  Bytes message = serialiseDefinition(messageDeclaration());
  // Byte 13 is the first letter of the first name, after ten header bytes, a type byte and a
  // two-byte offset. Names are compared with case.
  message[13] = 'm';  // "mTB:MESSAGETEXT"
  EXPECT_FALSE(definitionMatches(messageDeclaration(), message));
  Bytes shortStored = serialiseDefinition(messageDeclaration());
  shortStored.pop_back();
  EXPECT_FALSE(definitionMatches(messageDeclaration(), shortStored));
}

// Each limit of a declaration: the code with which the reader refuses it (0: it reads past it),
// and the fault as the checker reports it (none for a sound declaration).
TEST(DeclarationChecks, LimitsAndTypes) {
  for (const Declaration* d : {&setupDeclaration(), &messageDeclaration(), &fontDeclaration()}) {
    EXPECT_EQ(checkDeclaration(*d), kOk);
    EXPECT_THAT(declarationFaults(*d), ::testing::IsEmpty());
  }
  // Code and fault are kept apart because some faults leave a declaration readable: a wrong index
  // or an element count of 0 is reported, yet checkDeclaration returns kOk. The record length and
  // key count cases sit on both sides of their limits. An array is refused only where a key uses
  // it. The last row starts at 18, so a size of 6 takes it to byte 24 of 23.
  struct Case {
    const char* what;
    void (*change)(Declaration&);
    int code;
    const char* fault;
  } cases[] = {
      {"record length 15000", [](Declaration& d) { d.recordLength = 15000; }, kOk, nullptr},
      {"record length 15001", [](Declaration& d) { d.recordLength = 15001; }, kInvalidRecordDeclaration,
       "record length 15001 is outside 1 to 15000"},
      {"record length 0", [](Declaration& d) { d.recordLength = 0; }, kInvalidRecordDeclaration,
       "record length 0 is outside"},
      {"240 keys", [](Declaration& d) { d.keys.resize(240); }, kOk, nullptr},
      {"241 keys", [](Declaration& d) { d.keys.resize(241); }, kInvalidRecordDeclaration,
       "241 keys, more than 240"},
      {"type 12", [](Declaration& d) { d.fields[1].type = FieldType{12}; }, kUnsupportedDataType,
       "field 1 (\"FF:STARTCOL\") has type code 12"},
      {"type 12 overlay",
       [](Declaration& d) {
         // The same type code without the overlay flag is refused in the case before this one.
         d.fields[1].type = FieldType{12};
         d.fields[1].overlay = 1;
       },
       kOk, nullptr},
      {"type 21", [](Declaration& d) { d.fields[1].type = FieldType{21}; }, kUnsupportedDataType,
       "has type code 21"},
      {"key on an array", [](Declaration& d) { d.fields[0].elementCount = 2; }, kInvalidFieldTypeDescriptor,
       "key 0 (\"FF:LETTERKEY\") component 0 names field 0 (\"FF:LETTER\"), an array"},
      {"array not in a key", [](Declaration& d) { d.fields[3].elementCount = 5; }, kOk, nullptr},
      {"field past the record", [](Declaration& d) { d.fields[6].size = 6; }, kInvalidRecordDeclaration,
       "field 6 (\"FF:ROW4\") ends at byte 24, past the record length 23"},
      {"component naming no field", [](Declaration& d) { d.keys[0].components[0].field = 7; },
       kInvalidRecordDeclaration, "component 0 names field 7, which does not exist"},
      // A damaged byte of a stored field index: the reader still reads by position.
      {"field index 2049", [](Declaration& d) { d.fields[1].index = 2049; }, kOk,
       "field 1 (\"FF:STARTCOL\") has index 2049, not its position 1"},
      {"field index 65280", [](Declaration& d) { d.fields[6].index = 65280; }, kOk,
       "has index 65280, not its position 6"},
      {"two fields swap indexes",
       [](Declaration& d) {
         // Both indexes name fields that exist, but neither equals its field's position.
         d.fields[2].index = 3;
         d.fields[3].index = 2;
       },
       kOk, "field 3 (\"FF:ROW1\") has index 2"},
      {"element count 0", [](Declaration& d) { d.fields[4].elementCount = 0; }, kOk,
       "field 4 (\"FF:ROW2\") has element count 0"},
      {"overlay flag 2", [](Declaration& d) { d.fields[5].overlay = 2; }, kOk, "has overlay flag 2"},
  };
  for (const Case& c : cases) {
    Declaration d = fontDeclaration();
    c.change(d);
    EXPECT_EQ(checkDeclaration(d), c.code) << c.what;
    std::vector<std::string> texts;
    for (const DeclarationFault& fault : declarationFaults(d)) texts.push_back(fault.text);
    if (c.fault) {
      // Contains lets other faults stand beside the expected one, and HasSubstr lets a case give
      // only the telling part of the text.
      EXPECT_THAT(texts, ::testing::Contains(::testing::HasSubstr(c.fault))) << c.what;
    } else {
      EXPECT_THAT(texts, ::testing::IsEmpty()) << c.what;
    }
  }
}

TEST(TableRecords, OneDefinitionRecordPerFileAndBlocksOf512) {
  for (const Declaration* d : {&setupDeclaration(), &messageDeclaration(), &fontDeclaration()}) {
    std::vector<Record> records = definitionRecords(1, *d);
    ASSERT_EQ(records.size(), 1u);
    // The key is the table number in big-endian order, 0xFA and a 16-bit block number, here 0.
    EXPECT_EQ(Bytes(records[0].key().begin(), records[0].key().end()),
              (Bytes{0x00, 0x00, 0x00, 0x01, 0xFA, 0x00, 0x00}));
    EXPECT_EQ(Bytes(records[0].data().begin(), records[0].data().end()), serialiseDefinition(*d));
  }
  Declaration wide = messageDeclaration();  // 20 more text fields grow the stream past one block
  // The copies share one name, offset and index; definitionRecords splits the stream without
  // refusing them.
  for (int i = 0; i < 20; ++i) wide.fields.push_back(wide.fields[1]);
  Bytes stream = serialiseDefinition(wide);
  ASSERT_GT(stream.size(), 512u);
  ASSERT_LE(stream.size(), 1024u);
  std::vector<Record> records = definitionRecords(0x01020304, wide);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].data().size(), 512u);
  EXPECT_EQ(records[1].data().size(), stream.size() - 512);
  // The table number is big-endian, while block number 1 is little-endian and appears as 01 00.
  EXPECT_EQ(Bytes(records[1].key().begin(), records[1].key().end()),
            (Bytes{0x01, 0x02, 0x03, 0x04, 0xFA, 0x01, 0x00}));
}

TEST(TableRecords, StatisticsNameAndCollation) {
  Record stats = statisticsRecord(1, 0xF3, {0x0102, 7});
  // The first 6 bytes are the key. The data is two 32-bit little-endian values, 0x0102 as 02 01 00
  // 00 and 7 as 07 00 00 00, unlike the big-endian table number in the key.
  EXPECT_EQ(stats.bytes, (Bytes{0, 0, 0, 1, 0xF6, 0xF3, 0x02, 0x01, 0, 0, 0x07, 0, 0, 0}));
  EXPECT_EQ(stats.keyLength, 6);
  Statistics read;
  ASSERT_TRUE(decodeStatistics(stats.data(), &read));
  EXPECT_EQ(read.count, 0x0102u);
  EXPECT_FALSE(decodeStatistics(stats.data().first(7), &read));

  // The table name record of table 1 named "UNNAMED".
  Record name = tableNameRecord("UNNAMED", 1);
  // 0xFE and seven letters make the key, hence length 8; the big-endian table number after them is
  // the data.
  EXPECT_EQ(name.bytes, (Bytes{0xFE, 'U', 'N', 'N', 'A', 'M', 'E', 'D', 0, 0, 0, 1}));
  EXPECT_EQ(name.keyLength, 8);

  Record collation = collationRecord(1, systemCollation());
  ASSERT_EQ(collation.data().size(), 1153u);
  ByteSpan data = collation.data();
  EXPECT_EQ(data[0], 0);
  // Four 256-byte tables start at 1, 257, 513 and 769, and 128 further bytes bring the size to 1 +
  // 1024 + 128 = 1153. The first two tables map the sampled characters to themselves.
  for (int c : {0x00, 0x41, 0x61, 0xFF}) {
    EXPECT_EQ(data[1 + c], c);
    EXPECT_EQ(data[257 + c], c);
  }
  // The third table gives the other case of a letter, and 0 for a digit. The fourth gives 1 for
  // upper case, 2 for lower case, 4 for a digit and 0 for 0xC4.
  EXPECT_EQ(data[513 + 'A'], 'a');
  EXPECT_EQ(data[513 + 'z'], 'Z');
  EXPECT_EQ(data[513 + '1'], 0);
  EXPECT_EQ(data[769 + 'Q'], 1);
  EXPECT_EQ(data[769 + 'q'], 2);
  EXPECT_EQ(data[769 + '7'], 4);
  EXPECT_EQ(data[769 + 0xC4], 0);
  Collation back;
  ASSERT_TRUE(decodeCollation(data, &back));
  EXPECT_EQ(back, systemCollation());
  EXPECT_FALSE(decodeCollation(data.first(1152), &back));
}

}  // namespace
}  // namespace vorka::tps
