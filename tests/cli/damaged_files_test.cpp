// The real vorka-cli binary (built with the sanitizers, as CI builds it) run as a child process
// over damaged and foreign message files: dump, check and list each end with success where the
// file is still readable, else with a normal failure status and a reason on their output; never
// with a signal or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/system_declarations.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_tables.h"
#include "tps/format.h"
#include "tps/header.h"

namespace vorka::cli {
namespace {

using tps::Bytes;
namespace builder = tps::testing;

using vorka::testing::CliRun;

// Runs vorka-cli with `arguments` in `dir`.
CliRun runIn(const vorka::testing::TempDir& dir, const std::string& arguments) {
  return vorka::testing::runCli(arguments, dir.path());
}

struct DamagedFile {
  const char* what;
  Bytes bytes;
  // Where the damage leaves a file that can still be read: the commands that succeed on it.
  bool dumps = false;  // dump reads it to its end
  bool lists = false;  // the message file opens with the program's own declaration
  bool sound = false;  // the structural checker finds nothing wrong
};

// A message file of 60 varied records in a tree of several levels, and the pages it is made of.
builder::BuiltFile messageFile(const builder::TableOptions& table = {}) {
  const std::vector<Bytes> images = builder::variedMessageImages(60);
  builder::BuildOptions build{.maxRecordsPerPage = 4, .lastNumber = builder::lastNumberOf(images, table)};
  return builder::buildFile(builder::tableRecords(data::messageDeclaration(), images, table), build);
}

std::vector<DamagedFile> damagedFiles() {
  const builder::BuiltFile sound = messageFile();
  const builder::BuiltPage leaf = *std::find_if(sound.pages.begin() + 2, sound.pages.end(),
                                                [](const builder::BuiltPage& p) { return p.level == 0; });
  const auto damaged = [&](auto change) {
    Bytes bytes = sound.bytes;
    change(bytes);
    return bytes;
  };
  const auto withHeader = [&](auto change) {
    return damaged([&](Bytes& bytes) {
      tps::Header header = sound.header;
      change(header);
      builder::patchHeader(bytes, header);
    });
  };
  const auto withDefinition = [](auto change) {
    builder::TableOptions table;
    table.definition = tps::serialiseDefinition(data::messageDeclaration());
    change(*table.definition);
    return messageFile(table).bytes;
  };

  std::vector<DamagedFile> files;
  files.push_back({"a field name that is not UTF-8", withDefinition([](Bytes& definition) {
                     const std::string name = "MTB:MESSAGETEXT";
                     *(std::search(definition.begin(), definition.end(), name.begin(), name.end()) + 12) =
                         0xC9;
                   }),
                   /*dumps=*/true, /*lists=*/false, /*sound=*/true});
  files.push_back(
      {"a definition cut short", withDefinition([](Bytes& definition) { definition.resize(40); })});
  files.push_back({"a definition whose field lies outside the record", withDefinition([](Bytes& definition) {
                     definition[2] = 100;  // record length 100; MTB:MESSAGETEXT alone is 255
                     definition[3] = 0;
                   })});
  files.push_back({"a file cut inside its header", Bytes(sound.bytes.begin(), sound.bytes.begin() + 300)});
  files.push_back({"a file cut in the middle of its pages",
                   Bytes(sound.bytes.begin(), sound.bytes.begin() + sound.bytes.size() / 2)});
  files.push_back({"a page whose stored size is a block too large", damaged([&](Bytes& bytes) {
                     builder::patchLittle16(bytes, tps::pageOffset(leaf.number) + tps::kStoredSizeOffset,
                                            static_cast<std::uint16_t>(leaf.storedSize + 256));
                   })});
  files.push_back({"a page overwritten with FF bytes", damaged([&](Bytes& bytes) {
                     std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(tps::pageOffset(leaf.number)),
                                 tps::kBlockSize, 0xFF);
                   })});
  files.push_back({"every 101st byte changed", damaged([](Bytes& bytes) {
                     for (std::size_t i = 600; i < bytes.size(); i += 101) bytes[i] ^= 0x5A;
                   })});
  files.push_back(
      {"a root beyond the end of the file", withHeader([](tps::Header& h) { h.root = 0xFFFFFF; })});
  // 280000 slots of the largest class past the end of the file, all below the 32-bit offsets; the
  // tree the readers follow is whole, the checker reports the slots in one line.
  files.push_back({"a last region claiming slots far past the end", withHeader([](tps::Header& h) {
                     h.regionEnd.back() = h.regionStart.back() + tps::kMaxClass * 280000u;
                   }),
                   /*dumps=*/true, /*lists=*/true});
  // Reading needs no LastNumber; only a writer, and the checker, look at it.
  files.push_back({"a LastNumber below the numbers in use",
                   withHeader([](tps::Header& h) { h.lastNumber = 1; }),
                   /*dumps=*/true, /*lists=*/true});
  files.push_back(
      {"a commit log cut short",
       builder::withPendingLog(builder::buildFile(builder::tableRecords(data::messageDeclaration(), {})),
                               sound, /*cutShort=*/true),
       // Recovery keeps the state before the commit, an empty table; the checker reports
       // the pending log.
       /*dumps=*/true, /*lists=*/true});
  files.push_back({"random bytes after a sound header", [&] {
                     Bytes bytes(sound.bytes.begin(), sound.bytes.begin() + tps::kHeaderSize);
                     std::mt19937 random(11);
                     for (std::size_t i = 0; i < 40000; ++i)
                       bytes.push_back(static_cast<std::uint8_t>(random()));
                     return bytes;
                   }()});
  files.push_back({"a text file", Bytes(600, 'x')});
  return files;
}

bool sanitizerReport(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
}

TEST(DamagedFiles, DumpCheckAndListFailNormallyAndSayWhy) {
  for (const DamagedFile& file : damagedFiles()) {
    vorka::testing::TempDir dir;
    vorka::testing::writeFile(dir.file("VORKA.TPS"), std::string(file.bytes.begin(), file.bytes.end()));
    for (const std::string command : {"dump", "check", "list"}) {
      const CliRun run = runIn(dir, command == "list" ? command : command + " VORKA.TPS");
      const std::string what = std::string(file.what) + ": " + command;
      ASSERT_EQ(run.signal, 0) << what << "\n" << run.err;
      EXPECT_FALSE(sanitizerReport(run.err)) << what << "\n" << run.err;
      if ((command == "dump" && file.dumps) || (command == "list" && file.lists) ||
          (command == "check" && file.sound)) {
        EXPECT_EQ(run.exit, 0) << what << "\n" << run.err;
        continue;
      }
      // A normal failure status: not 0, not a shell's or a signal's (126 and up).
      EXPECT_GE(run.exit, 1) << what;
      EXPECT_LE(run.exit, 125) << what << "\n" << run.err;
      // check lists the violations it found on its output; the others explain on standard error.
      const std::string& explanation = command == "check" && run.err.empty() ? run.out : run.err;
      EXPECT_NE(explanation, "") << what;
    }
  }
}

TEST(DamagedFiles, DumpNamesAFieldByItsStoredBytesAsLatin1) {
  const DamagedFile file = damagedFiles().front();
  vorka::testing::TempDir dir;
  vorka::testing::writeFile(dir.file("VORKA.TPS"), std::string(file.bytes.begin(), file.bytes.end()));
  const CliRun run = runIn(dir, "dump VORKA.TPS");
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 60);
  EXPECT_NE(run.out.find("{\"MTB:MESSAGET\\u00c9XT\":\""), std::string::npos) << run.out.substr(0, 300);
}

}  // namespace
}  // namespace vorka::cli
