/*
 * Runs the dump command on table files built in memory and checks its exit status, its JSON lines
 * and its error text. A test makes a declaration and record images, the fixture's write lays them
 * out as a file in a temporary directory, and dump runs the command and leaves the results in out
 * and err. Expected lines come from formatRecordLine for the known record types, and from the JSON
 * library or a literal for made-up declarations. The last test builds its bytes directly so that
 * it can damage them. Since each dump replaces out and err, they must be read before the next one.
 */
#include "cli/dump_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/json_lines.h"
#include "data/system_declarations.h"
#include "platform/file_system.h"
#include "records/records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_tables.h"
#include "tps/format.h"

namespace vorka::cli {
namespace {

using tps::Bytes;

// A final line end adds no empty element, so the size equals the number of printed records; an
// empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Copies a record's own byte form into the Bytes that the table builder takes, so records of any
// type can share one list of images.
template <typename Record>
Bytes image(const Record& record) {
  auto bytes = record.toBytes();
  return Bytes(bytes.begin(), bytes.end());
}

class DumpTest : public ::testing::Test {
 protected:
  // The build options are taken by value and their lastNumber is overwritten with the one worked
  // out from the images, so a value set by a caller has no effect here.
  std::string write(const std::string& name, const tps::Declaration& declaration,
                    const std::vector<Bytes>& images, const tps::testing::TableOptions& table = {},
                    tps::testing::BuildOptions build = {}) {
    build.lastNumber = tps::testing::lastNumberOf(images, table);
    Bytes bytes =
        tps::testing::buildFile(tps::testing::tableRecords(declaration, images, table), build).bytes;
    std::string path = dir.file(name);
    vorka::testing::writeFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  // Both streams are emptied first, so that out and err hold the text of this run alone even when
  // a test dumps several files.
  int dump(const std::string& path) {
    out.str("");
    err.str("");
    return runDump(platform::systemFileSystem(), path, out, err);
  }

  vorka::testing::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(DumpTest, EachKindOfFileDumpsInTheJsonLinesForm) {
  std::vector<records::MessageRecord> messages;
  // With at most 4 records to a page, 25 messages need at least 7 pages, so the dump has to go
  // from page to page and keep the order.
  for (int i = 0; i < 25; ++i) {
    records::MessageRecord m = records::MessageRecord::newMessageDefaults();
    // Mixes the cases of JSON escaping: a quote and a backslash, a byte above ASCII and a control
    // character. The number at the end makes each line differ, so swapped records would show.
    m.MESSAGETEXT = "Hello \"world\" \\ \xE9\x01 number " + std::to_string(i);
    m.SCRIPTNAME = "HELLO.CFG";
    // Cycles through 1 to 5: i = 4 gives 5 and i = 5 gives 1 again.
    m.SCROLLDIRECTION = static_cast<std::uint8_t>(1 + i % 5);
    m.MESSAGECHAR = 0xFF;
    messages.push_back(m);
  }
  std::vector<Bytes> images;
  for (const auto& m : messages) images.push_back(image(m));
  std::string path = write("VORKA.TPS", data::messageDeclaration(), images, {}, {.maxRecordsPerPage = 4});
  ASSERT_EQ(dump(path), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  std::vector<std::string> got = lines(out.str());
  ASSERT_EQ(got.size(), messages.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The same form the other commands read and write.
    EXPECT_EQ(got[i], formatRecordLine(messages[i]));
    records::MessageRecord back;
    std::string error;
    ASSERT_TRUE(parseRecordLine(got[i], i + 1, &back, &error)) << error;
    // Comparing images rather than fields covers the padding too: a printed line read back must
    // give the very bytes that were stored.
    EXPECT_EQ(image(back), images[i]);
  }
  nlohmann::json first = nlohmann::json::parse(got[0]);
  EXPECT_EQ(first["MTB:MESSAGETEXT"].get<std::string>().size(), 255u + 1);  // é is two UTF-8 bytes
  // The twelfth character is the field's padding; dump keeps trailing blanks instead of clipping
  // them.
  EXPECT_EQ(first["MTB:FONT"], "DEFFONT.FNT ");
  EXPECT_EQ(first["MTB:MESSAGECHAR"], 255);

  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  // Needs both bytes and the sign of a SHORT: stored as 0xFED4, it would print as 65236 if it were
  // read as unsigned.
  setup.MAXLINESPERSCRIPT = -300;
  path = write("SETUP.TPS", data::setupDeclaration(), {image(setup)});
  ASSERT_EQ(dump(path), 0) << err.str();
  EXPECT_EQ(out.str(), formatRecordLine(setup) + "\n");
  EXPECT_EQ(nlohmann::json::parse(out.str())["CFG:MAXLINESPERSCRIPT"], -300);

  records::LetterRecord a;
  a.LETTER = "a";
  a.STARTCOL = 1;
  a.ENDCOL = 3;
  a.ROW1 = "XXX";
  records::LetterRecord space;
  // The record of "a" is stored first, and the expected output keeps that stored order.
  path = write("DEFFONT.FNT", data::fontDeclaration(), {image(a), image(space)});
  ASSERT_EQ(dump(path), 0) << err.str();
  EXPECT_EQ(out.str(), formatRecordLine(a) + "\n" + formatRecordLine(space) + "\n")
      << "key entries are not records";

  // A well-formed table without records is a success with no output at all, unlike the file of
  // zero bytes in the last test, which is an error.
  path = write("EMPTY.TPS", data::messageDeclaration(), {});
  ASSERT_EQ(dump(path), 0) << err.str();
  EXPECT_EQ(out.str(), "");
}

TEST_F(DumpTest, AnyDeclarationDumpsByItsStoredTypes) {
  tps::Declaration d;
  d.recordLength = 24;
  // The parameter pack lets the element count be left out for single fields. The arguments are
  // type, offset, name, size in bytes and, for an array, the number of elements.
  const auto add = [&](auto... field) { tps::testing::addField(d, field...); };
  add(tps::FieldType::kLong, 0, "T:LONG", 4);
  add(tps::FieldType::kUshort, 4, "T:USHORT", 2);
  // The size is that of the whole array: 4 bytes in 2 elements make two SHORTs, at offsets 6 and
  // 8.
  add(tps::FieldType::kShort, 6, "T:PAIR", 4, 2);
  add(tps::FieldType::kReal, 10, "T:REAL", 8);
  add(tps::FieldType::kCstring, 18, "T:NAME", 4);
  add(tps::FieldType::kDecimal, 22, "T:AMOUNT", 2);
  // Laid out by hand, low byte first: 34 12 is 0x1234 = 4660, FF FF 02 00 is the pair -1 and 2,
  // and the eight bytes ending in F8 3F are the double 1.5.
  Bytes record{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xFF, 0xFF, 0x02, 0x00, 0,    0,
               0,    0,    0,    0,    0xF8, 0x3F, 'a',  'b',  0,    'z',  0x00, 0x12};
  std::string path = write("ANY.DAT", d, {record});
  ASSERT_EQ(dump(path), 0) << err.str();
  // The CSTRING prints all 4 stored bytes, not stopping at its zero byte, and the DECIMAL prints
  // as the text of its raw bytes rather than as a number.
  EXPECT_EQ(out.str(),
            "{\"T:LONG\":-2,\"T:USHORT\":4660,\"T:PAIR\":[-1,2],\"T:REAL\":1.5,\"T:NAME\":\"ab\\u0000z\","
            "\"T:AMOUNT\":\"\\u0000\\u0012\"}\n");
}

TEST_F(DumpTest, LinesAreTheJsonLibrarysCompactFormOfTheRecord) {
  // Every byte in a text, reals the library writes in its own way, an unsigned value above the
  // signed range and a name that a foreign definition repeats (its first place, its last value),
  // against the object the JSON library builds field by field and prints.
  tps::Declaration d;
  // The last field starts at 275 and takes 8 bytes, which gives 283. Fields are packed without
  // alignment, so the values are copied in with memcpy instead of being written through a typed
  // pointer.
  d.recordLength = 283;
  const auto add = [&](auto... field) { tps::testing::addField(d, field...); };
  add(tps::FieldType::kCstring, 0, "T:BYTES", 256);
  add(tps::FieldType::kSreal, 256, "T:SMALL", 4);
  add(tps::FieldType::kReal, 260, "T:NAN", 8);
  add(tps::FieldType::kByte, 268, "T:SAME", 1);
  add(tps::FieldType::kUlong, 269, "T:BIG", 4);
  add(tps::FieldType::kShort, 273, "T:SAME", 2);
  add(tps::FieldType::kLong, 275, "T:PAIR", 8, 2);
  Bytes record(283);
  for (int b = 0; b < 256; ++b) record[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  const float small = 0.1f;
  std::memcpy(&record[256], &small, 4);
  // JSON has no number for this; the library prints null, and dump has to do the same.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(&record[260], &nan, 8);
  record[268] = 200;
  // All four bytes set make 4294967295, which would come out as -1 if the ULONG were read as
  // signed.
  std::fill(record.begin() + 269, record.begin() + 273, 0xFF);
  // 00 80 is 0x8000, the lowest SHORT, -32768.
  record[273] = 0x00;
  record[274] = 0x80;
  const std::int32_t pair[2] = {-7, 2000000000};
  std::memcpy(&record[275], pair, 8);
  std::string path = write("ANY.DAT", d, {record});
  ASSERT_EQ(dump(path), 0) << err.str();

  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["T:BYTES"] = bytesToCharacters(record.data(), 256);
  // The float widens to double here, so the expected text is 0.10000000149011612 and not 0.1.
  object["T:SMALL"] = small;
  object["T:NAN"] = nan;
  object["T:SAME"] = 200;
  object["T:BIG"] = 0xFFFFFFFFu;
  // An ordered_json keeps the key where it was first inserted and replaces its value, so T:SAME
  // stays ahead of T:BIG but prints -32768 instead of 200.
  object["T:SAME"] = -32768;
  object["T:PAIR"] = {-7, 2000000000};
  EXPECT_EQ(out.str(), object.dump(-1, ' ', /*ensure_ascii=*/true) + "\n");
}

// Texts are scanned eight bytes at a time: every byte value, at every place of a word, among
// bytes that need no escape, is escaped as the JSON library escapes it.
TEST_F(DumpTest, EveryByteIsEscapedWhereverItStandsInAText) {
  constexpr std::size_t kLength = 24;
  tps::Declaration d;
  d.recordLength = kLength;
  tps::testing::addField(d, tps::FieldType::kString, 0, "T:TEXT", kLength);
  std::vector<Bytes> records;
  for (int b = 0; b < 256; ++b) {
    // The byte goes to positions 4 to 19 of 24. These cover each place of an eight-byte word twice
    // and leave at least four plain bytes on either side.
    for (std::size_t at = 0; at < 16; ++at) {
      Bytes record(kLength, 'a');
      record[at + 4] = static_cast<std::uint8_t>(b);
      records.push_back(record);
    }
  }
  const std::string path = write("TEXTS.DAT", d, records);
  ASSERT_EQ(dump(path), 0) << err.str();
  const std::vector<std::string> got = lines(out.str());
  // Also catches a line feed printed raw: it would split its record over two lines and raise the
  // count.
  ASSERT_EQ(got.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["T:TEXT"] = bytesToCharacters(records[i].data(), kLength);
    // Turns the index back into the case: i = 547 is byte 34, the quote, at position 3 + 4 = 7.
    ASSERT_EQ(got[i], object.dump(-1, ' ', /*ensure_ascii=*/true))
        << "byte " << i / 16 << " at " << i % 16 + 4;
  }
}

TEST_F(DumpTest, StoredFieldNamesAreLatin1TextLikeTheValues) {
  // A damaged or foreign file: one byte of three names in the stored definition changed to a byte
  // that is not UTF-8 on its own. Each is the character of the same code, as in a value.
  const struct {
    std::string name;
    std::uint8_t byte;
    std::string escaped;
  } changes[] = {
      {"MTB:MESSAGETEXT", 0xC9, "MTB:MESSAGET\\u00c9XT"},
      {"MTB:SCRIPTNAME", 0x80, "MTB:\\u0080CRIPTNAME"},
      {"MTB:FONT", 0xFF, "MTB:FON\\u00ff"},
  };
  // The three changes build up in this one definition and in the one expected line, so a single
  // dump checks them all.
  Bytes definition = tps::serialiseDefinition(data::messageDeclaration());
  records::MessageRecord m = records::MessageRecord::newMessageDefaults();
  m.MESSAGETEXT = "GG \xE9";
  std::string expected = formatRecordLine(m);
  for (const auto& c : changes) {
    const auto at = std::search(definition.begin(), definition.end(), c.name.begin(), c.name.end());
    ASSERT_NE(at, definition.end()) << c.name;
    // The two spellings agree up to the changed byte, so the backslash's index is also that byte's
    // index in the stored name: 12 in MTB:MESSAGETEXT, where the E becomes 0xC9.
    const std::size_t changed = c.escaped.find('\\');
    at[static_cast<std::ptrdiff_t>(changed)] = c.byte;
    expected.replace(expected.find(c.name), c.name.size(), c.escaped);
  }
  tps::testing::TableOptions table;
  // The altered bytes go into the file as the definition, while the record image still follows the
  // unchanged layout; the names differ but no offset does.
  table.definition = definition;
  const std::string path = write("VORKA.TPS", data::messageDeclaration(), {image(m)}, table);
  ASSERT_EQ(dump(path), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), expected + "\n");
}

TEST_F(DumpTest, DamagedAndForeignFilesReportTheirError) {
  std::vector<Bytes> images;
  for (int i = 0; i < 30; ++i) images.push_back(tps::testing::textImage(286, "M" + std::to_string(i)));
  // This test needs the list of built pages, which write does not return, so it calls buildFile
  // itself and has to give lastNumber too.
  tps::testing::BuildOptions build{.compress = false, .maxRecordsPerPage = 4, .lastNumber = 31};
  tps::testing::BuiltFile built =
      tps::testing::buildFile(tps::testing::tableRecords(data::messageDeclaration(), images), build);
  // The third leaf holds records 9..12; a StoredSize a block too large no longer fits its class.
  std::vector<tps::testing::BuiltPage> leaves;
  // Level 0 pages are the ones that hold records; pages of higher levels are passed over, so that
  // leaves[2] is the third page of records.
  for (const auto& page : built.pages) {
    if (page.level == 0) leaves.push_back(page);
  }
  ASSERT_GE(leaves.size(), 5u);
  Bytes damaged = built.bytes;
  tps::testing::patchLittle16(damaged, tps::pageOffset(leaves[2].number) + tps::kStoredSizeOffset,
                              static_cast<std::uint16_t>(leaves[2].storedSize + 256));
  std::string path = dir.file("VORKA.TPS");
  vorka::testing::writeFile(path, std::string(damaged.begin(), damaged.end()));
  EXPECT_EQ(dump(path), kExitFailure);
  std::vector<std::string> got = lines(out.str());
  // The two leaves before the damage hold 8 records, but the test asks for no exact count, just
  // that some lines appear and that the dump does not reach all 30.
  EXPECT_GE(got.size(), 1u) << "the records before the damage are printed";
  EXPECT_LT(got.size(), images.size());
  EXPECT_EQ(err.str(), path + ": 90 1477 (Possible data corruption in file " + path + ")\n");
  // A dump that meets damage must not repair or otherwise rewrite the file.
  EXPECT_EQ(vorka::testing::readFile(path), std::string(damaged.begin(), damaged.end()));

  struct Case {
    const char* what;
    std::string bytes;
    // The text expected after the path; each case overwrites the same file, so the path stays the
    // same throughout.
    std::string error;
  } cases[] = {
      {"a text file", std::string(600, 'x'), ": 36 Invalid Data File\n"},
      {"an empty file", "", ": 2 File Not Found\n"},
      {"a bad definition",
       [&] {
         // Built inside a lambda called on the spot, because the bytes take several statements.
         // The file around it is well formed; its definition is cut to three bytes.
         tps::testing::TableOptions table;
         table.definition = Bytes{0x01, 0x00, 0x10};
         Bytes b =
             tps::testing::buildFile(tps::testing::tableRecords(data::messageDeclaration(), {}, table)).bytes;
         return std::string(b.begin(), b.end());
       }(),
       ": 47 Invalid Record Declaration\n"},
  };
  for (const Case& c : cases) {
    vorka::testing::writeFile(path, c.bytes);
    EXPECT_EQ(dump(path), kExitFailure) << c.what;
    // In contrast to the damaged page above, these files fail before a single record is printed.
    EXPECT_EQ(out.str(), "") << c.what;
    EXPECT_EQ(err.str(), path + c.error) << c.what;
  }
  EXPECT_EQ(dump(dir.file("MISSING")), kExitFailure);
  // A name given without an extension gets .TPS, and the error shows the completed path.
  EXPECT_EQ(err.str(), dir.file("MISSING.TPS") + ": 2 File Not Found\n");
}

}  // namespace
}  // namespace vorka::cli
