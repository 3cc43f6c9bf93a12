// Writes valid TPS files into the directory argv[1] as seeds for tps_open_fuzz: a message,
// setup and font file of a few records each, one- and multi-level trees, compressed and
// uncompressed pages, and files with a complete and a cut-short commit log.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tps_builder.h"
#include "tests/support/tps_tables.h"
#include "tps/system_declarations.h"

namespace {

using namespace vorka::tps;
namespace builder = vorka::tps::testing;

bool save(const std::string& directory, const std::string& name, const Bytes& bytes) {
  std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const auto messages3 = images(messageDeclaration(), 3, "HELLO ");
  const auto messages40 = images(messageDeclaration(), 40, "MESSAGE ");
  bool ok = save(dir, "message-3.tps", table(messageDeclaration(), messages3).bytes);
  ok &= save(dir, "message-40-deep.tps",
             table(messageDeclaration(), messages40, {.maxRecordsPerPage = 5}).bytes);
  ok &= save(dir, "message-40-plain.tps",
             table(messageDeclaration(), messages40, {.compress = false, .maxEstimate = 2000}).bytes);
  ok &= save(dir, "setup.tps",
             table(setupDeclaration(), images(setupDeclaration(), 1, "C:\\QUAKE\\ID1\\")).bytes);
  ok &= save(dir, "font.tps", table(fontDeclaration(), images(fontDeclaration(), 12, "")).bytes);
  const builder::BuiltFile before = table(messageDeclaration(), messages3, {.maxRecordsPerPage = 4});
  const builder::BuiltFile after = table(messageDeclaration(), messages40, {.maxRecordsPerPage = 4});
  ok &= save(dir, "message-log-complete.tps", builder::withPendingLog(before, after, false));
  ok &= save(dir, "message-log-cut.tps", builder::withPendingLog(before, after, true));
  ok &= save(dir, "empty-header.tps", serializeHeader(newFileHeader()));
  return ok ? 0 : 1;
}
