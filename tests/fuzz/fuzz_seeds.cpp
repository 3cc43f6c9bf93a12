// Writes valid inputs for the fuzz target named by argv[1] into the directory argv[2]:
//  - the TPS targets: message, setup and font files of a few records and multi-level ones of tens
//    of KiB, compressed and uncompressed pages, a foreign table of every field type, a file of two
//    tables, files with a complete and a cut-short commit log, and (for the dump target, which
//    also reads its input as a definition stream) the definition streams themselves;
//  - font_text_fuzz: the default font's text form and a block of every construct;
//  - json_lines_fuzz: JSON lines of each record kind;
//  - generation_fuzz: a message, a setup and the default font's letters as stored bytes (the
//    input layout the target decodes), for every entry effect and exit scroll.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_lines.h"
#include "data/default_font.h"
#include "data/font_text.h"
#include "data/system_declarations.h"
#include "records/records.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_tables.h"

namespace {

using namespace vorka::tps;
using vorka::data::fontDeclaration;
using vorka::data::messageDeclaration;
using vorka::data::setupDeclaration;
namespace builder = vorka::tps::testing;
using vorka::records::LetterRecord;
using vorka::records::MessageRecord;
using vorka::records::SetupRecord;

class Seeds {
 public:
  explicit Seeds(std::string directory) : directory_(std::move(directory)) {}

  void save(const std::string& name, std::string_view bytes) {
    std::ofstream out(directory_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ok_ &= static_cast<bool>(out);
  }
  void save(const std::string& name, const Bytes& bytes) {
    save(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  bool ok() const { return ok_; }

 private:
  std::string directory_;
  bool ok_ = true;
};

std::vector<Bytes> images(const Declaration& declaration, int count, const char* stem) {
  std::vector<Bytes> result;
  for (int i = 0; i < count; ++i) {
    result.push_back(builder::textImage(declaration.recordLength, std::string(stem) + std::to_string(i)));
  }
  return result;
}

builder::BuiltFile table(const Declaration& declaration, const std::vector<Bytes>& data,
                         builder::BuildOptions options = {}) {
  options.lastNumber = builder::lastNumberOf(data);
  return builder::buildFile(builder::tableRecords(declaration, data), options);
}

// A table of every field type the format knows, arrays, an overlay, two keys and a memo included.
Declaration foreignDeclaration() {
  Declaration d;
  d.recordLength = 48;
  const auto add = [&](auto... field) { builder::addField(d, field...); };
  add(FieldType::kLong, 0, "T:LONG", 4);
  add(FieldType::kUshort, 4, "T:USHORT", 2);
  add(FieldType::kShort, 6, "T:PAIR", 4, 2);
  add(FieldType::kReal, 10, "T:REAL", 8);
  add(FieldType::kCstring, 18, "T:NAME", 4);
  add(FieldType::kDecimal, 22, "T:AMOUNT", 2);
  add(FieldType::kPstring, 24, "T:PNAME", 4);
  add(FieldType::kSreal, 28, "T:SREAL", 4);
  add(FieldType::kDate, 32, "T:DATE", 4);
  add(FieldType::kTime, 36, "T:TIME", 4);
  add(FieldType::kUlong, 40, "T:ULONG", 4);
  add(FieldType::kByte, 44, "T:BYTES", 4, 4);
  // PDECIMAL is a stored type the driver supports only as an overlay of other bytes.
  add(FieldType::kPdecimal, 22, "T:PACKED", 2);
  d.fields.back().overlay = 1;
  d.fields[5].precision = {4, 2};
  for (Field& f : d.fields) {
    if (isTextType(f.type)) f.picture = "@s4";
  }
  d.keys.push_back(
      Key{.externalName = std::nullopt, .label = "T:KEY", .flags = 1, .components = {{0, false}, {4, true}}});
  d.keys.push_back(
      Key{.externalName = "BYNAME", .label = "T:NAMEKEY", .flags = 5, .components = {{6, false}}});
  d.memos.push_back(Memo{.externalName = "NOTES", .label = "T:NOTES", .size = 200, .flags = 0, .raw = true});
  return d;
}

void tpsSeeds(Seeds& seeds, bool definitions) {
  const auto messages3 = images(messageDeclaration(), 3, "HELLO ");
  const auto messages40 = images(messageDeclaration(), 40, "MESSAGE ");
  seeds.save("message-3.tps", table(messageDeclaration(), messages3).bytes);
  seeds.save("message-40-deep.tps", table(messageDeclaration(), messages40, {.maxRecordsPerPage = 5}).bytes);
  seeds.save("message-40-plain.tps",
             table(messageDeclaration(), messages40, {.compress = false, .maxEstimate = 2000}).bytes);
  seeds.save("setup.tps", table(setupDeclaration(), images(setupDeclaration(), 1, "C:\\QUAKE\\ID1\\")).bytes);
  seeds.save("font.tps", table(fontDeclaration(), images(fontDeclaration(), 12, "")).bytes);
  const builder::BuiltFile before = table(messageDeclaration(), messages3, {.maxRecordsPerPage = 4});
  const builder::BuiltFile after = table(messageDeclaration(), messages40, {.maxRecordsPerPage = 4});
  seeds.save("message-log-complete.tps", builder::withPendingLog(before, after, false));
  seeds.save("message-log-cut.tps", builder::withPendingLog(before, after, true));
  seeds.save("empty-header.tps", serializeHeader(newFileHeader()));

  // Multi-level trees of tens of KiB: three and more levels of separators over many leaves.
  const std::vector<Bytes> varied = builder::variedMessageImages(160);
  seeds.save("message-160-levels.tps", table(messageDeclaration(), varied, {.maxRecordsPerPage = 3}).bytes);
  seeds.save("message-160-plain.tps", table(messageDeclaration(), varied, {.compress = false}).bytes);
  std::vector<Bytes> letters;
  for (int c = 0; c < 256; ++c) {
    Bytes image = builder::textImage(fontDeclaration().recordLength, "");
    image[0] = static_cast<std::uint8_t>(c);
    letters.push_back(image);
  }
  seeds.save("font-256-levels.tps", table(fontDeclaration(), letters, {.maxRecordsPerPage = 6}).bytes);

  // A table of a foreign layout, and a file holding it beside a message table.
  const Declaration foreign = foreignDeclaration();
  std::vector<Bytes> rows;
  for (int i = 0; i < 30; ++i) {
    Bytes row(foreign.recordLength);
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = static_cast<std::uint8_t>(i * 37 + k * 11);
    rows.push_back(row);
  }
  seeds.save("foreign.tps", table(foreign, rows, {.maxRecordsPerPage = 4}).bytes);
  builder::TableOptions second{.table = 2, .firstRecord = 40, .name = "OTHER"};
  std::vector<Record> both = builder::tableRecords(messageDeclaration(), messages3);
  const std::vector<Record> other = builder::tableRecords(foreign, rows, second);
  both.insert(both.end(), other.begin(), other.end());
  seeds.save("two-tables.tps",
             builder::buildFile(both, {.lastNumber = builder::lastNumberOf(rows, second)}).bytes);

  if (!definitions) return;
  for (const auto& [name, declaration] :
       {std::pair{"message", messageDeclaration()}, std::pair{"setup", setupDeclaration()},
        std::pair{"font", fontDeclaration()}, std::pair{"foreign", foreign}}) {
    seeds.save(std::string(name) + ".definition", serialiseDefinition(declaration));
  }
}

void fontTextSeeds(Seeds& seeds) {
  std::vector<LetterRecord> font;
  if (vorka::data::defaultFont(&font) == 0) seeds.save("deffont.txt", vorka::data::formatFontText(font));
  seeds.save("constructs.txt",
             "# a comment\n\nletter \\x20\n.....\n.....\n.....\n.....\n"
             "letter A\t\r\n.X...\nX.X..\nXXX..\nX.X..  \nbounds 2 4\n"
             "letter \\xe9\n\\x00x#..\n\\.\\\\..\nXXXXX\n.....\nbounds 0 255\n");
}

void jsonLinesSeeds(Seeds& seeds) {
  MessageRecord message = MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = "GG \xE9 \"all\" \\ \x01";
  message.SCRIPTNAME = "GG.CFG";
  SetupRecord setup = SetupRecord::setupDefaults();
  setup.QUAKECFGDIR = "/tmp/quake/id1/";
  setup.MAXLINESPERSCRIPT = -300;
  std::string letters;
  std::vector<LetterRecord> font;
  if (vorka::data::defaultFont(&font) == 0) {
    for (std::size_t i = 0; i < font.size() && i < 8; ++i)
      letters += vorka::cli::formatRecordLine(font[i]) + "\n";
  }
  seeds.save("message.jsonl", vorka::cli::formatRecordLine(message) + "\n");
  seeds.save("setup.jsonl", vorka::cli::formatRecordLine(setup) + "\n\n");
  seeds.save("letters.jsonl", letters);
  seeds.save("sparse.jsonl", "{\"MTB:MESSAGETEXT\": \"HI\", \"MTB:SCROLLDIRECTION\": 5}\n  \n{}\n");
}

void generationSeeds(Seeds& seeds) {
  std::vector<LetterRecord> font;
  if (vorka::data::defaultFont(&font) != 0) return;
  std::string letters;
  for (const LetterRecord& letter : font) {
    const auto bytes = letter.toBytes();
    letters.append(bytes.begin(), bytes.end());
  }
  SetupRecord setup = SetupRecord::setupDefaults();
  setup.QUAKECFGDIR = "/quake/id1/";
  setup.MAXLINESPERSCRIPT = 40;
  for (std::uint8_t entry = 1; entry <= 5; ++entry) {
    MessageRecord message = MessageRecord::newMessageDefaults();
    message.MESSAGETEXT = "GG ALL, RAIL ME IF YOU CAN " + std::to_string(entry);
    message.SCRIPTNAME = "GG.CFG";
    message.SCROLLDIRECTION = entry;
    message.FULLLINESCROLL = static_cast<std::uint8_t>(6 - entry);
    message.ANONYMOUS = entry == 2 ? 1 : 0;
    message.OLDQUAKE = entry == 3 ? 1 : 0;
    const auto m = message.toBytes();
    const auto s = setup.toBytes();
    std::string input(m.begin(), m.end());
    input.append(s.begin(), s.end());
    seeds.save("effect-" + std::to_string(entry) + ".bin", input + letters);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TARGET DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string_view target = argv[1];
  Seeds seeds(argv[2]);
  if (target.starts_with("tps_")) {
    tpsSeeds(seeds, target == "tps_dump_fuzz");
  } else if (target == "font_text_fuzz") {
    fontTextSeeds(seeds);
  } else if (target == "json_lines_fuzz") {
    jsonLinesSeeds(seeds);
  } else if (target == "generation_fuzz") {
    generationSeeds(seeds);
  }
  return seeds.ok() ? 0 : 1;
}
