#include "data/setup_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/system_declarations.h"
#include "data/table_rewrite.h"
#include "platform/errors.h"
#include "platform/memory_file_system.h"
#include "tests/support/data_files.h"
#include "tests/support/open_hook_file_system.h"
#include "tests/support/tps_tables.h"
#include "tps/header.h"

namespace vorka::data {
namespace {

using records::SetupRecord;
using vorka::testing::buildDataFile;
using vorka::testing::fileBytes;
using vorka::testing::putFile;
using vorka::testing::recordImage;

constexpr const char* kPath = "/SETUP.TPS";

SetupRecord setupNamed(std::string_view directory) {
  SetupRecord s = SetupRecord::setupDefaults();
  s.QUAKECFGDIR = directory;
  s.NAMESCRIPT = "KEPT ";
  s.RESERVED1 = "as read";
  return s;
}

TEST(SetupFile, ReadsOnlyTheFirstRecordAndKeepsTheValuesWhenThereIsNone) {
  struct Case {
    const char* what;
    std::vector<SetupRecord> records;
    bool found;
  };
  const Case cases[] = {
      {"two records, made by another tool", {setupNamed("C:\\FIRST\\"), setupNamed("C:\\SECOND\\")}, true},
      {"one record", {setupNamed("C:\\ONLY\\")}, true},
      {"no record (the setup window was cancelled on the first run)", {}, false},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem fs;
    std::vector<tps::Bytes> images;
    for (const SetupRecord& r : c.records) images.push_back(recordImage(r));
    putFile(fs, kPath, buildDataFile(data::setupDeclaration(), images).bytes);
    SetupRecord cfg;  // cleared, as at start-up
    SetupFile file(fs);
    const Outcome atStart = file.read(&cfg);
    EXPECT_EQ(atStart.code, kOk) << c.what;
    EXPECT_EQ(atStart.notice, "") << c.what;
    EXPECT_EQ(recordImage(cfg), recordImage(c.found ? c.records[0] : SetupRecord{})) << c.what;

    bool found = !c.found;
    SetupRecord again;
    EXPECT_EQ(file.readForWindow(&again, &found).code, kOk) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
  }
}

// Records after the first are never used, so damage where the second one lies does not fail the
// read.
TEST(SetupFile, DamageAfterTheFirstRecordDoesNotMatter) {
  std::vector<tps::Bytes> images;
  for (int i = 0; i < 12; ++i) images.push_back(recordImage(setupNamed("C:\\S" + std::to_string(i) + "\\")));
  constexpr std::size_t kPerLeaf = 2;
  const tps::testing::BuiltFile sound =
      buildDataFile(data::setupDeclaration(), images, {.maxRecordsPerPage = kPerLeaf});
  // The leaves hold the empty record and then the table's records in key order, kPerLeaf each;
  // find the leaf of the second data record (record number 3 of table 1) and damage it.
  std::vector<tps::Record> records = tps::testing::tableRecords(data::setupDeclaration(), images);
  std::sort(records.begin(), records.end(), [](const tps::Record& a, const tps::Record& b) {
    return std::ranges::lexicographical_compare(a.key(), b.key());
  });
  const tps::Bytes second = tps::dataKey(1, 3);
  const auto at = std::ranges::find_if(
      records, [&](const tps::Record& r) { return std::ranges::equal(r.key(), second); });
  ASSERT_NE(at, records.end());
  const std::size_t leaf = (static_cast<std::size_t>(at - records.begin()) + 1) / kPerLeaf;
  ASSERT_EQ(sound.pages[leaf].level, 0);
  tps::Bytes damaged = sound.bytes;
  tps::testing::patchLittle16(damaged, tps::pageOffset(sound.pages[leaf].number) + 4, 7);

  platform::MemoryFileSystem fs;
  putFile(fs, kPath, damaged);
  SetupFile file(fs);
  SetupRecord cfg;
  const Outcome outcome = file.read(&cfg);
  EXPECT_EQ(outcome.code, kOk) << outcome.notice;
  EXPECT_EQ(cfg.QUAKECFGDIR.clipped(), "C:\\S0\\");
}

TEST(SetupFile, AMissingFileIsReportedAsMissingWithoutANotice) {
  platform::MemoryFileSystem fs;
  SetupRecord cfg;
  SetupFile file(fs);
  const Outcome outcome = file.read(&cfg);
  EXPECT_EQ(outcome.code, kFileNotFound);
  EXPECT_EQ(outcome.notice, "");
  EXPECT_FALSE(fs.exists(kPath));  // start-up never creates it
}

// A setup file that exists but cannot be opened is reported with its name and never emptied:
// the setup window's read does not create it anew, and the write goes beside it.
TEST(SetupFile, AFileThatCannotBeOpenedIsReportedAndNeverEmptied) {
  struct Case {
    const char* what;
    tps::Bytes file;
    bool locked;
    int code;
  };
  const Case cases[] = {
      {"a message table (47)",
       buildDataFile(data::messageDeclaration(), {recordImage(records::MessageRecord::newMessageDefaults())})
           .bytes,
       false, kInvalidRecordDeclaration},
      {"not a TPS file", tps::Bytes(100, 'x'), false, kInvalidDataFile},
      {"locked", buildDataFile(data::setupDeclaration(), {recordImage(setupNamed("C:\\Q\\"))}).bytes, true,
       kAccessDenied},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem fs;
    putFile(fs, kPath, c.file);
    std::unique_ptr<platform::File> holder;
    if (c.locked) {
      // Held as the program holds its files (a reader that denies write refuses write access
      // only, so the file is read; see the read-only cases).
      ASSERT_EQ(fs.open(kPath, {platform::Access::kReadWrite, platform::Sharing::kDenyWrite}, &holder), kOk);
    }
    SetupFile file(fs);
    SetupRecord cfg;
    const Outcome atStart = file.read(&cfg);
    EXPECT_EQ(atStart.code, c.code) << c.what;
    EXPECT_NE(atStart.notice.find(std::string("The setup file ") + kPath), std::string::npos) << c.what;

    bool found = true;
    const Outcome forWindow = file.readForWindow(&cfg, &found);
    EXPECT_EQ(forWindow.code, c.code) << c.what;
    EXPECT_FALSE(found) << c.what;
    holder.reset();

    const Outcome written = file.write(setupNamed("C:\\NEW\\"));
    EXPECT_EQ(written.file, "/SETUP-1.TPS") << c.what;
    EXPECT_NE(written.notice.find(kPath), std::string::npos) << c.what << ": " << written.notice;
    EXPECT_EQ(fileBytes(fs, kPath), c.file) << c.what;
  }
}

TEST(SetupWrite, TheWindowCreatesAMissingFileAndOkRewritesItWithOneRecord) {
  platform::MemoryFileSystem fs;
  SetupFile file(fs);
  SetupRecord cfg;
  bool found = true;
  ASSERT_EQ(file.readForWindow(&cfg, &found).code, kOk);
  EXPECT_FALSE(found);
  EXPECT_TRUE(fs.exists(kPath));

  // A file of two records is rewritten with one.
  putFile(
      fs, kPath,
      buildDataFile(data::setupDeclaration(), {recordImage(setupNamed("A")), recordImage(setupNamed("B"))})
          .bytes);
  ASSERT_EQ(file.readForWindow(&cfg, &found).code, kOk);
  const SetupRecord ok = setupNamed("C:\\GAMES\\QUAKE\\ID1\\");
  const Outcome written = file.write(ok);
  ASSERT_EQ(written.code, kOk) << written.notice;
  EXPECT_EQ(written.file, kPath);
  SetupFile reader(fs);
  SetupRecord back;
  ASSERT_EQ(reader.readForWindow(&back, &found).code, kOk);
  EXPECT_EQ(recordImage(back), recordImage(ok));
  EXPECT_FALSE(fs.exists("/SETUP-1.TPS"));
}

// The write checks the file again once its rewrite holds it: a setup saved by another program
// after the first check (even into a file that was missing when this one read) goes untouched,
// and the write goes beside it; without such a save the file is written in place.
TEST(SetupWrite, AChangeBetweenTheCheckAndTheRewriteIsNotOverwritten) {
  for (const bool existed : {true, false}) {
    for (const bool otherSaves : {false, true}) {
      SCOPED_TRACE(std::string(existed ? "file existed" : "file missing") +
                   (otherSaves ? ", another program saves" : ""));
      platform::MemoryFileSystem fs;
      if (existed) {
        putFile(fs, kPath, buildDataFile(data::setupDeclaration(), {recordImage(setupNamed("A"))}).bytes);
      }
      SetupFile other(fs);
      SetupRecord cfg;
      (void)other.read(&cfg);
      vorka::testing::OpenHookFileSystem hooked(fs, kPath, [&] {
        if (otherSaves) {
          EXPECT_EQ(other.write(setupNamed("OTHER")).file, kPath);
        }
      });
      SetupFile file(hooked);
      EXPECT_EQ(file.read(&cfg).code, existed ? kOk : kFileNotFound);

      const Outcome written = file.write(setupNamed("MINE"));
      ASSERT_TRUE(hooked.ran());
      EXPECT_EQ(written.code, kOk) << written.notice;
      EXPECT_EQ(written.file, otherSaves ? "/SETUP-1.TPS" : kPath);
      EXPECT_EQ(written.notice, otherSaves ? std::string("The setup file ") + kPath +
                                                 " was not overwritten because another program changed it "
                                                 "after it was read. The setup was saved to /SETUP-1.TPS."
                                           : "");
      SetupFile reader(fs);
      ASSERT_EQ(reader.read(&cfg).code, kOk);
      EXPECT_EQ(recordImage(cfg), recordImage(setupNamed(otherSaves ? "OTHER" : "MINE")));
    }
  }
}

// Another program saves its setup while this one does not hold the file: right after this one's
// read closed it (the write then goes beside the file), and after a read found no setup file and
// before the setup window's creation of it (the creation then writes nothing, and the window
// reads that program's setup, which its OK may then rewrite in place).
TEST(SetupWrite, ASaveByAnotherProgramRightBeforeOrAfterThisOneHoldsTheFileIsNotOverwritten) {
  using Moment = vorka::testing::OpenHookFileSystem::Moment;
  for (const bool afterRead : {true, false}) {
    SCOPED_TRACE(afterRead ? "right after the read" : "before the window's creation");
    platform::MemoryFileSystem fs;
    if (afterRead) {
      putFile(fs, kPath, buildDataFile(data::setupDeclaration(), {recordImage(setupNamed("A"))}).bytes);
    }
    vorka::testing::OpenHookFileSystem hooked(
        fs, kPath,
        [&] {
          const std::vector<tps::Bytes> other{recordImage(setupNamed("OTHER"))};
          std::string written;
          EXPECT_EQ(rewriteTable(fs, "SETUP", data::setupDeclaration(), other, &written), kOk);
        },
        afterRead ? Moment::kAfterClose : Moment::kBeforeCreatingOpen);
    SetupFile file(hooked);
    SetupRecord cfg;
    bool found = false;
    ASSERT_EQ(file.readForWindow(&cfg, &found).code, kOk);
    ASSERT_TRUE(hooked.ran());
    EXPECT_TRUE(found);
    EXPECT_EQ(cfg.QUAKECFGDIR.clipped(), afterRead ? "A" : "OTHER");

    const Outcome written = file.write(setupNamed("MINE"));
    EXPECT_EQ(written.code, kOk) << written.notice;
    EXPECT_EQ(written.file, afterRead ? "/SETUP-1.TPS" : kPath);
    SetupFile reader(fs);
    ASSERT_EQ(reader.read(&cfg).code, kOk);
    EXPECT_EQ(cfg.QUAKECFGDIR.clipped(), afterRead ? "OTHER" : "MINE");
  }
}

}  // namespace
}  // namespace vorka::data
