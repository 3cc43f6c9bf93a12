// The file object's writing operations (CREATE, the rewrite batch, ADD, STREAM, FLUSH, CLOSE) on
// the in-memory file system, with every written file passed through the structural checker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_tables.h"
#include "tests/support/tps_write_support.h"
#include "tps/format.h"
#include "tps/header.h"
#include "tps/keys.h"
#include "tps/tps_file.h"

namespace vorka::tps {
namespace {

using ::testing::IsEmpty;
using testing::letterImages;
using testing::messageImages;
using testing::readTable;
using testing::violations;

// Fixture that GoogleTest builds anew for each test, so every test starts with an empty in-memory
// disk and can reuse a name such as VORKA. The tests name a table without a path, while the
// helpers take the path it gets on disk: "SETUP" becomes "/SETUP.TPS", and "DEFFONT.FNT" keeps its
// own extension.
class TpsWriteTest : public ::testing::Test {
 protected:
  // Reads the raw file past the TPS code, so a test can compare exact bytes or sizes. It uses
  // EXPECT because ASSERT needs a void function; after a failed read the test goes on with
  // whatever the string holds.
  std::string bytes(const std::string& path) {
    std::string content;
    EXPECT_EQ(vorka::testing::readFile(fs, path, &content), kOk);
    return content;
  }
  // Plants a file byte for byte, also an empty one. A failed ASSERT here leaves only this helper,
  // not the calling test.
  void put(const std::string& path, const Bytes& content) {
    ASSERT_EQ(vorka::testing::writeFile(fs, path, std::string(content.begin(), content.end())), kOk);
  }
  // Adds one record the way a program does, by filling the file's record buffer and then calling
  // add(). The image must not be longer than the buffer, since the copy has no bound of its own.
  // The code is returned unchecked because several tests expect a refusal.
  int add(TpsFile& file, const Bytes& image) {
    std::copy(image.begin(), image.end(), file.buffer().begin());
    return file.add();
  }

  // Shared by the file objects and the helpers, so what one object has written is what the next
  // one, or a raw read, finds.
  platform::MemoryFileSystem fs;
};

TEST_F(TpsWriteTest, CreateMakesAMissingFileThatOpensEmpty) {
  TpsFile setup(fs, "SETUP", setupDeclaration());
  EXPECT_EQ(setup.open(), kFileNotFound);
  ASSERT_EQ(setup.create(), kOk);
  // CREATE leaves the object closed, so the tests that go on to add records need an open() of
  // their own after it.
  EXPECT_FALSE(setup.isOpen());
  ASSERT_EQ(setup.open(), kOk);
  EXPECT_EQ(setup.set(), kOk);
  // In an empty table the first next() after set() already reports the end.
  EXPECT_EQ(setup.next(), kRecordNotAvailable);
  EXPECT_EQ(setup.close(), kOk);
  EXPECT_THAT(violations(fs, "/SETUP.TPS"), IsEmpty());
}

TEST_F(TpsWriteTest, CreatedFontFileHasTheFormatsFigures) {
  TpsFile font(fs, "DEFFONT.FNT", fontDeclaration());
  ASSERT_EQ(font.create(), kOk);
  const std::string content = bytes("/DEFFONT.FNT");
  // The header's 512 bytes and one page of four 256-byte blocks: 512 + 1024 = 1536.
  ASSERT_EQ(content.size(), 1536u);
  Header header;
  ASSERT_EQ(parseHeader(Bytes(content.begin(), content.end()), &header), kOk);
  EXPECT_EQ(header.root, 0u);
  EXPECT_EQ(header.lastNumber, 1u);
  // The only page starts at block 0 and takes four blocks, so the region of class 4 ends at 4. Its
  // 851 stored bytes do not fit three blocks (768) but do fit four (1024).
  EXPECT_EQ(header.regionEnd[4], 4u);
  // Page 0 begins right behind the header, so the field offsets below count from there.
  const Bytes page(content.begin() + kHeaderSize, content.end());
  EXPECT_EQ(getLittle16(ByteSpan(page).subspan(kSizeEstimateOffset)), 1442);
  EXPECT_EQ(getLittle16(ByteSpan(page).subspan(kFullSizeOffset)), 1425);
  EXPECT_EQ(getLittle16(ByteSpan(page).subspan(kStoredSizeOffset)), 851);
  // The table's own five records and the empty record that the first leaf also holds.
  EXPECT_EQ(getLittle16(ByteSpan(page).subspan(kRecordCountOffset)), 6);
  EXPECT_THAT(violations(fs, "/DEFFONT.FNT"), IsEmpty());
}

TEST_F(TpsWriteTest, CreateOnAFileOfMessagesLeavesAnEmptyTableAndNumbersGoOn) {
  ASSERT_EQ(testing::rewriteTable(fs, "VORKA", messageDeclaration(), messageImages(10)), kOk);
  TpsFile file(fs, "VORKA", messageDeclaration());
  ASSERT_EQ(file.create(), kOk);
  ASSERT_EQ(file.open(), kOk);
  // A value that records() has to overwrite; starting at 0 would hide a call that stores nothing.
  std::uint32_t count = 99;
  EXPECT_EQ(file.records(&count), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file.set(), kOk);
  EXPECT_EQ(file.next(), kRecordNotAvailable);
  // Table 1 and records 2..11 came first, CREATE took table number 12.
  ASSERT_EQ(add(file, messageImages(1)[0]), kOk);
  EXPECT_EQ(file.currentRecord(), 13u);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_THAT(violations(fs, "/VORKA.TPS"), IsEmpty());
}

TEST_F(TpsWriteTest, RecreatingALargeTableShortensTheFile) {
  ASSERT_EQ(testing::rewriteTable(fs, "VORKA", messageDeclaration(), messageImages(500)), kOk);
  const std::size_t before = bytes("/VORKA.TPS").size();
  TpsFile file(fs, "VORKA", messageDeclaration());
  ASSERT_EQ(file.create(), kOk);
  // Emptying the table is not enough: CREATE must also cut off the space that the 500 messages
  // took.
  EXPECT_LT(bytes("/VORKA.TPS").size(), before);
  EXPECT_THAT(violations(fs, "/VORKA.TPS"), IsEmpty());
}

TEST_F(TpsWriteTest, AddNeedsWriteAccessAndTheDataStatistics) {
  ASSERT_EQ(testing::rewriteTable(fs, "VORKA", messageDeclaration(), messageImages(2)), kOk);
  TpsFile reader(fs, "VORKA", messageDeclaration());
  ASSERT_EQ(reader.open(kAccessRead | kShareDenyWrite), kOk);
  // The open itself succeeds with read access; the refusal comes only when a record is added.
  EXPECT_EQ(add(reader, messageImages(1)[0]), kAccessDenied);
  EXPECT_EQ(reader.close(), kOk);

  // A table without its data statistics record refuses additions and keeps its records.
  testing::TableOptions noStatistics;
  noStatistics.statistics = false;
  const std::vector<Bytes> two = messageImages(2);
  testing::BuildOptions build;
  // A file built by hand must carry the highest number its records use, because the next number
  // issued follows from the header.
  build.lastNumber = testing::lastNumberOf(two, noStatistics);
  put("/BARE.TPS",
      testing::buildFile(testing::tableRecords(messageDeclaration(), two, noStatistics), build).bytes);
  TpsFile bare(fs, "BARE", messageDeclaration());
  ASSERT_EQ(bare.open(), kOk);
  EXPECT_EQ(add(bare, messageImages(1, 7)[0]), kAccessDenied);
  EXPECT_EQ(bare.close(), kOk);
  // The refused addition must not leave part of a record behind.
  EXPECT_EQ(readTable(fs, "BARE", messageDeclaration()), two);
}

TEST_F(TpsWriteTest, DuplicateKeyLeavesNeitherDataNorEntries) {
  Declaration unique = fontDeclaration();
  // Assigning replaces all the flags the font's key had, which leaves a key that ignores case and
  // accepts no duplicates.
  unique.keys[0].flags = kKeyCaseInsensitive;
  TpsFile file(fs, "UNIQUE.FNT", unique);
  ASSERT_EQ(file.create(), kOk);
  ASSERT_EQ(file.open(), kOk);
  const std::vector<Bytes> letters = letterImages("aAb");
  ASSERT_EQ(add(file, letters[0]), kOk);
  EXPECT_EQ(add(file, letters[1]), kCreatesDuplicateKey);  // "A" folds to "a"
  // A refused duplicate is an ordinary result and not a corruption, so the same open file takes
  // the next record.
  ASSERT_EQ(add(file, letters[2]), kOk);
  std::uint32_t count = 0;
  EXPECT_EQ(file.records(&count), kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(readTable(fs, "UNIQUE.FNT", unique), (std::vector<Bytes>{letters[0], letters[2]}));
  EXPECT_THAT(violations(fs, "/UNIQUE.FNT"), IsEmpty());
}

TEST_F(TpsWriteTest, AbandonedRewriteBatchWritesNothingAndKeepsTheOldTable) {
  Declaration unique = fontDeclaration();
  unique.keys[0].flags = kKeyCaseInsensitive;
  const std::vector<Bytes> old = letterImages("abc");
  ASSERT_EQ(testing::rewriteTable(fs, "UNIQUE.FNT", unique, old), kOk);
  const std::string before = bytes("/UNIQUE.FNT");

  // The batch re-created the table and added two letters before the third was refused: none of
  // it may reach the file, not a single write, force or cut.
  platform::FaultInjectingFileSystem counting(fs);
  // Only this object works through the counting layer; the checks below read the underlying file
  // system directly.
  TpsFile file(counting, "UNIQUE.FNT", unique);
  // Unlike create(), this leaves the file open, so the additions follow without an open().
  ASSERT_EQ(file.createForRewrite(), kOk);
  const std::vector<Bytes> batch = letterImages("xyX");
  ASSERT_EQ(add(file, batch[0]), kOk);
  ASSERT_EQ(add(file, batch[1]), kOk);
  // "X" folds to the "x" already added in this batch. The old table's a, b and c play no part, as
  // the batch began with an empty table.
  ASSERT_EQ(add(file, batch[2]), kCreatesDuplicateKey);
  EXPECT_EQ(file.abandon(), kOk);
  for (platform::Call call : {platform::Call::kWrite, platform::Call::kSync, platform::Call::kTruncate}) {
    EXPECT_EQ(counting.count(call), 0u) << static_cast<int>(call);
  }
  EXPECT_FALSE(file.isOpen());
  // abandon() has closed the file as well, so a further close() or abandon() finds nothing open.
  EXPECT_EQ(file.close(), kFileNotOpen);
  EXPECT_EQ(file.abandon(), kFileNotOpen);
  EXPECT_EQ(bytes("/UNIQUE.FNT"), before);
  EXPECT_EQ(readTable(fs, "UNIQUE.FNT", unique), old);
  EXPECT_THAT(violations(fs, "/UNIQUE.FNT"), IsEmpty());

  // The object can be used again, and a batch on a file it created leaves an empty file, missing
  // to OPEN.
  TpsFile fresh(fs, "FRESH", messageDeclaration());
  ASSERT_EQ(fresh.createForRewrite(), kOk);
  ASSERT_EQ(add(fresh, messageImages(1)[0]), kOk);
  EXPECT_EQ(fresh.abandon(), kOk);
  EXPECT_EQ(bytes("/FRESH.TPS").size(), 0u);
  EXPECT_EQ(fresh.open(), kFileNotFound);
  // The empty file left behind is no obstacle to a later batch on the same name.
  ASSERT_EQ(testing::rewriteTable(fs, "FRESH", messageDeclaration(), messageImages(2)), kOk);
  EXPECT_EQ(readTable(fs, "FRESH", messageDeclaration()), messageImages(2));
}

TEST_F(TpsWriteTest, AbandonAfterAPolicyCommitDropsOnlyWhatCameSince) {
  // In an ordinary stream batch the 40-page policy commits on the way; abandoning afterwards keeps
  // what was committed and drops the rest.
  TpsFile file(fs, "VORKA", messageDeclaration());
  ASSERT_EQ(file.create(), kOk);
  ASSERT_EQ(file.open(), kOk);
  ASSERT_EQ(file.stream(), kOk);
  const std::vector<Bytes> images = messageImages(2400);
  for (const Bytes& image : images) ASSERT_EQ(add(file, image), kOk);
  ASSERT_EQ(file.abandon(), kOk);
  const std::optional<std::vector<Bytes>> kept = readTable(fs, "VORKA", messageDeclaration());
  ASSERT_TRUE(kept.has_value());
  // These two bounds prove the case was reached: at least one commit happened on the way, and some
  // additions were still waiting at the end. If the batch no longer passed 40 pages, the first
  // would fail.
  ASSERT_GT(kept->size(), 0u);
  ASSERT_LT(kept->size(), images.size());
  // What survives must be an unbroken run from the first record on, with no gap and nothing from
  // after the last commit.
  EXPECT_EQ(*kept,
            std::vector<Bytes>(images.begin(), images.begin() + static_cast<std::ptrdiff_t>(kept->size())));
  EXPECT_THAT(violations(fs, "/VORKA.TPS", false), IsEmpty());
}

TEST_F(TpsWriteTest, StreamBatchLargerThanFortyPagesComesBackInOrder) {
  const std::vector<Bytes> images = messageImages(3000);
  TpsFile file(fs, "VORKA", messageDeclaration());
  ASSERT_EQ(file.create(), kOk);
  ASSERT_EQ(file.open(), kOk);
  ASSERT_EQ(file.stream(), kOk);
  for (const Bytes& image : images) ASSERT_EQ(add(file, image), kOk);
  ASSERT_EQ(file.flush(), kOk);
  ASSERT_EQ(file.close(), kOk);
  // Comparing the whole list checks the order too, across the commits made during the batch.
  EXPECT_EQ(readTable(fs, "VORKA", messageDeclaration()), images);
  EXPECT_THAT(violations(fs, "/VORKA.TPS"), IsEmpty());
}

TEST_F(TpsWriteTest, CreateOnAnEmptyFileWritesItAndOnAForeignFileChangesNothing) {
  put("/ZERO.TPS", {});
  TpsFile zero(fs, "ZERO", messageDeclaration());
  EXPECT_EQ(zero.open(), kFileNotFound);
  // A failed open() must not write to the file.
  EXPECT_EQ(bytes("/ZERO.TPS").size(), 0u);
  ASSERT_EQ(zero.create(), kOk);
  // readTable() gives an optional, so this passes only for a table that was read and is empty, not
  // for one that could not be read.
  EXPECT_EQ(readTable(fs, "ZERO", messageDeclaration()), std::vector<Bytes>{});
  EXPECT_THAT(violations(fs, "/ZERO.TPS"), IsEmpty());

  // One size is shorter than the 512-byte header and the other longer, so both a file too short to
  // hold a header and one with a wrong header are refused.
  for (std::size_t size : {100u, 600u}) {
    const Bytes text(size, 'x');
    put("/TEXT.TPS", text);
    TpsFile foreign(fs, "TEXT", messageDeclaration());
    EXPECT_EQ(foreign.create(), kInvalidDataFile);
    EXPECT_EQ(bytes("/TEXT.TPS"), std::string(text.begin(), text.end()));
  }
}

TEST_F(TpsWriteTest, AfterACorruptionFlushAndAddFailAndCloseSucceeds) {
  // A file of three leaves whose second leaf's stored size no longer fits its class.
  testing::BuildOptions build;
  build.maxRecordsPerPage = 4;
  const std::vector<Bytes> images = messageImages(12);
  build.lastNumber = testing::lastNumberOf(images);
  testing::BuiltFile built = testing::buildFile(testing::tableRecords(messageDeclaration(), images), build);
  const testing::BuiltPage& leaf = built.pages[1];
  // Ten bytes more than the page's blocks can hold: a leaf of two blocks has 512 bytes and would
  // claim 522.
  testing::patchLittle16(built.bytes, pageOffset(leaf.number) + kStoredSizeOffset,
                         static_cast<std::uint16_t>(leaf.blocks * 256 + 10));
  put("/BAD.TPS", built.bytes);
  TpsFile file(fs, "BAD", messageDeclaration());
  // Opening succeeds because the damage lies in a leaf and shows only when reading gets there.
  ASSERT_EQ(file.open(), kOk);
  ASSERT_EQ(file.set(), kOk);
  int code;
  while ((code = file.next()) == kOk) {
  }
  // Tells the damage apart from the normal end of the table, which would be kRecordNotAvailable.
  ASSERT_EQ(code, kFileSystemError);
  // The error sticks: flush() fails although nothing was changed, and so does the addition after
  // it. Only close() still succeeds, so the caller can let go of the file.
  EXPECT_EQ(file.flush(), kFileSystemError);
  EXPECT_EQ(add(file, images[0]), kFileSystemError);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(bytes("/BAD.TPS"), std::string(built.bytes.begin(), built.bytes.end()));
}

TEST_F(TpsWriteTest, RewriteBatchCommitsOnceWhateverItsSize) {
  // The file exists already: a new file's first commit forces an empty header first.
  ASSERT_EQ(testing::rewriteTable(fs, "VORKA", messageDeclaration(), messageImages(3)), kOk);
  std::vector<std::uint64_t> forces;
  for (int count : {1, 100, 2000}) {
    // A new counter for each size, so every count covers one batch alone.
    platform::FaultInjectingFileSystem counting(fs);
    ASSERT_EQ(testing::rewriteTable(counting, "VORKA", messageDeclaration(), messageImages(count)), kOk);
    forces.push_back(counting.count(platform::Call::kSync));
  }
  // The one-record batch sets the measure, so the test does not depend on how many forces a commit
  // takes, only on their not growing with the batch.
  EXPECT_EQ(forces[1], forces[0]);
  EXPECT_EQ(forces[2], forces[0]);
}

TEST_F(TpsWriteTest, RoundTripsReadBackIdenticalAndSound) {
  struct Case {
    const char* name;
    const Declaration* declaration;
    std::vector<Bytes> images;
  };
  std::string font;
  // The 69 characters from space to "d" include both "A" to "D" and "a" to "d", pairs that a
  // unique key ignoring case would refuse.
  for (int c = 0x20; c < 0x20 + 69; ++c) font.push_back(static_cast<char>(c));
  const std::vector<Case> cases = {
      {"ONE", &messageDeclaration(), messageImages(1)},
      {"TEN", &messageDeclaration(), messageImages(10)},
      {"MANY", &messageDeclaration(), messageImages(2000)},
      {"FULL", &messageDeclaration(), messageImages(32767)},
      {"FONT.FNT", &fontDeclaration(), letterImages(font)},
  };
  for (const Case& c : cases) {
    // Each case has a file of its own; a failed write ends the test, since there would be nothing
    // sound to read back.
    ASSERT_EQ(testing::rewriteTable(fs, c.name, *c.declaration, c.images), kOk) << c.name;
    EXPECT_EQ(readTable(fs, c.name, *c.declaration), c.images) << c.name;
    // Repeats the naming rule for the checker, which takes a path: "ONE" gives "/ONE.TPS", while
    // "FONT.FNT" has a dot and stays as it is.
    const std::string path =
        std::string("/") + c.name + (std::string(c.name).find('.') == std::string::npos ? ".TPS" : "");
    EXPECT_THAT(violations(fs, path), IsEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace vorka::tps
