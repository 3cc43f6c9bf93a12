// The path of vorka-cli dump: a TPS file opened with its own stored definition and every field
// decoded by its stored type into a JSON line. The input is taken twice:
//  - as a whole file, dumped as the command dumps it (any outcome but a crash, an escaping
//    exception or a sanitizer report is fine);
//  - as a definition stream. When it parses, its declaration serialises to a stream that parses
//    back to the same stream and matches it. When the declaration also passes the checks, a file
//    storing exactly these bytes as its definition, with one data record cut from the input, is
//    dumped: that must succeed with one JSON object line.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cli/dump_command.h"
#include "platform/memory_file_system.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_tables.h"
#include "tps/declaration.h"

namespace {

using vorka::fuzz::require;
using vorka::platform::MemoryFileSystem;
namespace tps = vorka::tps;

constexpr const char* kPath = "/FUZZ.TPS";

int dump(const std::uint8_t* data, std::size_t size, std::string* out) {
  MemoryFileSystem fs;
  if (!vorka::fuzz::putFile(fs, kPath, data, size)) return -1;
  std::ostringstream lines;
  std::ostringstream errors;
  const int exit = vorka::cli::runDump(fs, kPath, lines, errors);
  *out = lines.str();
  return exit;
}

void dumpWithDefinition(std::span<const std::uint8_t> stream, const tps::Declaration& declaration) {
  // The record is the input's bytes over and over: every field gets varied bytes.
  tps::Bytes record(declaration.recordLength);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = stream[i % stream.size()];
  tps::testing::TableOptions table;
  table.definition = tps::Bytes(stream.begin(), stream.end());
  // Key entries are built from the keys of the stored definition by the reader's own rules; the
  // dump reads data records only, so the file carries none.
  tps::Declaration data = declaration;
  data.keys.clear();
  const tps::Bytes file = tps::testing::buildFile(tps::testing::tableRecords(data, {record}, table),
                                                  {.lastNumber = tps::testing::lastNumberOf({record}, table)})
                              .bytes;
  std::string out;
  require(dump(file.data(), file.size(), &out) == 0, "a file of a sound definition dumps");
  require(!out.empty() && out.find('\n') == out.size() - 1, "one line for the one record");
  const nlohmann::json line = nlohmann::json::parse(out, nullptr, /*allow_exceptions=*/false);
  require(line.is_object() && !line.empty() == !declaration.fields.empty(),
          "the line is an object of the fields");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string out;
  (void)dump(data, size, &out);

  const std::span<const std::uint8_t> stream(data, size);
  tps::Declaration declaration;
  if (tps::parseDefinition(stream, &declaration) != 0) return 0;
  const tps::Bytes canonical = tps::serialiseDefinition(declaration);
  tps::Declaration again;
  require(tps::parseDefinition(canonical, &again) == 0, "a serialised declaration parses");
  require(tps::serialiseDefinition(again) == canonical, "serialising is stable");
  require(tps::definitionMatches(again, canonical), "a declaration matches its own stream");
  if (tps::checkDeclaration(declaration) == 0 && size > 0) dumpWithDefinition(stream, declaration);
  return 0;
}
