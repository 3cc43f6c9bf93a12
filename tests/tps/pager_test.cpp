/*
 * Runs the Pager on in-memory files, from opening and searching to damaged trees and log recovery.
 * A builder turns sorted records into a file image, the test may patch that image, and a Pager
 * opened on it must either return exactly the expected records or fail with kFileSystemError and a
 * precise corruptionStatus. Corruption sticks to a Pager, so damaged cases get a fresh file and
 * Pager for each attempt. The recovery tests join an old and a new file into one image with a
 * pending log, then check which of the two states is seen and what was written.
 */
#include "tps/pager.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/support/tps_builder.h"
#include "tps/corruption.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

using testing::BuildOptions;
using testing::BuiltFile;
using testing::MemoryFile;

// The first third is letters that depend on the seed and the rest is spaces, so records differ
// from each other yet compress well. For n = 40 that is 13 letters and 27 spaces.
Bytes text(std::size_t n, std::uint32_t seed) {
  Bytes b(n, 0x20);
  for (std::size_t i = 0; i < n / 3; ++i) b[i] = static_cast<std::uint8_t>('A' + (seed + i) % 26);
  return b;
}

// Both ends are included: 2 to 201 gives 200 records, numbered upwards and so already in key
// order.
std::vector<Record> dataRecords(std::uint32_t from, std::uint32_t to, std::size_t size = 40) {
  std::vector<Record> records;
  for (std::uint32_t n = from; n <= to; ++n) records.push_back(makeRecord(dataKey(1, n), text(size, n)));
  return records;
}

// Every record of the tree except the empty one, in key order, read by walking with nextAfter.
int walkAll(Pager& pager, std::vector<Record>* out) {
  out->clear();
  Bytes key;
  while (true) {
    std::optional<Record> next;
    if (const int rc = pager.nextAfter(key, &next)) return rc;
    if (!next) return 0;
    // The key is copied out before the record is moved from. Since nextAfter looks strictly after
    // it, the walk advances with each round and ends when nothing follows.
    key.assign(next->key().begin(), next->key().end());
    out->push_back(std::move(*next));
  }
}

TEST(PagerOpen, HeaderCases) {
  Bytes empty512 = serializeHeader(newFileHeader());
  Bytes wrongMagic = empty512;
  // Changes only the letter case of one magic byte, to show that the comparison is exact.
  wrongMagic[15] = 'o';
  struct Case {
    const char* name;
    Bytes file;
    int rc;
    bool isNew;
  };
  const Case cases[] = {
      {"zero-length file is new", {}, 0, true},
      {"512 bytes, all regions empty", empty512, 0, false},
      {"100 bytes", Bytes(100, 0x41), kInvalidDataFile, false},
      {"511 bytes of a header", Bytes(empty512.begin(), empty512.end() - 1), kInvalidDataFile, false},
      {"magic in another letter case", wrongMagic, kInvalidDataFile, false},
  };
  for (const Case& c : cases) {
    MemoryFile file(c.file);
    Pager pager(file, true);
    EXPECT_EQ(pager.open(), c.rc) << c.name;
    EXPECT_TRUE(file.events.empty()) << c.name << ": opening changed the file";
    if (c.rc != 0) continue;
    EXPECT_EQ(pager.isNew(), c.isNew) << c.name;
    // A zero-length file has no header to read, yet the Pager presents an empty one whose data
    // ends right behind the 512 header bytes.
    EXPECT_EQ(endOfData(pager.header()), 512u) << c.name;
    std::optional<Record> found;
    EXPECT_EQ(pager.nextAfter({}, &found), 0);
    EXPECT_FALSE(found) << c.name;
  }
}

TEST(PagerSearch, FileWithOnlyTheEmptyRecordFindsNothing) {
  MemoryFile file(testing::buildFile({}).bytes);
  Pager pager(file, false);
  ASSERT_EQ(pager.open(), 0);
  // The file does have a root page, unlike the header-only files of the previous test; the
  // searches really go into a tree.
  ASSERT_TRUE(pager.hasTree());
  std::optional<Record> found;
  for (const Bytes& key : {dataKey(1, 2), tablePrefix(1, kDataKind), tableNameKey("UNNAMED"), Bytes{0xFF}}) {
    ASSERT_EQ(pager.find(key, &found), 0);
    EXPECT_FALSE(found);
    ASSERT_EQ(pager.nextAfter(key, &found), 0);
    EXPECT_FALSE(found);
    ASSERT_EQ(pager.previousBefore(key, &found), 0);
    EXPECT_FALSE(found) << "the empty record is never reported";
  }
}

TEST(PagerSearch, FindNextAndPreviousOnTreesOfSeveralShapes) {
  const std::vector<Record> records = dataRecords(2, 201);
  struct Case {
    const char* name;
    BuildOptions options;
    int levels;
  };
  // A record takes 9 + 40 + 5 = 54 bytes of estimate, so 200 of them need about 10800 and fit one
  // page of 15000, while 4096 holds about 75 and needs three leaves under a root. With four
  // records to a page, the 201 records including the empty one make 51 leaves, then 13, 4 and 1
  // pages: four levels.
  const Case cases[] = {
      {"one leaf, uncompressed", {.compress = false, .maxEstimate = 15000}, 1},
      {"two levels", {.maxEstimate = 4096}, 2},
      {"four levels", {.maxEstimate = 4096, .maxRecordsPerPage = 4}, 4},
  };
  for (const Case& c : cases) {
    const BuiltFile built = testing::buildFile(records, c.options);
    // The last page built is the root, and leaves are level 0, so the root's level plus one is the
    // height.
    EXPECT_EQ(built.pages.back().level + 1, c.levels) << c.name;
    MemoryFile file(built.bytes);
    Pager pager(file, false);
    ASSERT_EQ(pager.open(), 0) << c.name;
    std::vector<Record> walked;
    ASSERT_EQ(walkAll(pager, &walked), 0) << c.name;
    EXPECT_EQ(walked, records) << c.name;
    // Steps of 37 sample six records spread over the tree, starting with the first, which has no
    // predecessor to report.
    for (std::size_t i = 0; i < records.size(); i += 37) {
      std::optional<Record> found;
      ASSERT_EQ(pager.find(records[i].key(), &found), 0);
      EXPECT_EQ(found, records[i]) << c.name;
      ASSERT_EQ(pager.previousBefore(records[i].key(), &found), 0);
      EXPECT_EQ(found, i == 0 ? std::nullopt : std::optional(records[i - 1])) << c.name;
      // A key between two records: no match, and the neighbours around it.
      Bytes between(records[i].key().begin(), records[i].key().end());
      // A key extended by a zero byte sorts directly after the original and before the next record
      // number, so it falls between neighbours without matching either.
      between.push_back(0x00);
      ASSERT_EQ(pager.find(between, &found), 0);
      EXPECT_FALSE(found) << c.name;
      ASSERT_EQ(pager.nextAfter(between, &found), 0);
      EXPECT_EQ(found, i + 1 < records.size() ? std::optional(records[i + 1]) : std::nullopt) << c.name;
      ASSERT_EQ(pager.previousBefore(between, &found), 0);
      EXPECT_EQ(found, records[i]) << c.name;
    }
    std::size_t visited = 0;
    ASSERT_EQ(pager.walkTree([&](const Record&) { return ++visited, 0; }), 0);
    // walkTree also hands over the empty record, which the searches leave out: 201 visits for 200
    // records.
    EXPECT_EQ(visited, records.size() + 1) << c.name;
  }
}

TEST(PagerPages, ClassOfAPageComesFromItsRegion) {
  // Empty record (5 bytes) + one record of 277 distinct bytes: 13 + 5 + 282 = 300 bytes, class 2.
  Bytes data(268);
  // Rising byte values contain no runs, so the page stays at 300 bytes instead of being compressed
  // into one block.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  BuiltFile built = testing::buildFile({makeRecord(dataKey(1, 2), data)});
  ASSERT_EQ(built.pages.size(), 1u);
  ASSERT_EQ(built.pages[0].storedSize, 300);
  ASSERT_EQ(built.pages[0].blocks, 2);
  {
    MemoryFile file(built.bytes);
    Pager pager(file, false);
    ASSERT_EQ(pager.open(), 0);
    std::optional<Record> found;
    ASSERT_EQ(pager.find(dataKey(1, 2), &found), 0);
    EXPECT_TRUE(found);
  }
  struct Case {
    const char* name;
    void (*damage)(Header&, Bytes&);
    int status;
  };
  // The page covers blocks 0 and 1. Ending the class-1 region at block 2 and emptying the higher
  // ones makes it count as a one-block page, which cannot hold 300 bytes. Block 2 lies behind all
  // regions, so a root there has no class. The cut leaves the regions intact but the page read
  // comes up short.
  const Case cases[] = {
      {"the page in the class-1 region",
       [](Header& h, Bytes&) {
         h.regionEnd[1] = 2;
         for (int c = 2; c < kClassCount; ++c) h.regionStart[c] = h.regionEnd[c] = 2;
       },
       kStoredSizeNotClass},
      {"root in no region", [](Header& h, Bytes&) { h.root = 2; }, kPageInNoRegion},
      {"file cut inside the page", [](Header&, Bytes& b) { b.erase(b.end() - 10, b.end()); }, kShortRead},
  };
  for (const Case& c : cases) {
    Header header = built.header;
    Bytes bytes = built.bytes;
    c.damage(header, bytes);
    testing::patchHeader(bytes, header);
    MemoryFile file(bytes);
    Pager pager(file, false);
    // Opening succeeds in spite of the damage, which is noticed only when a search reads the page.
    ASSERT_EQ(pager.open(), 0) << c.name;
    std::optional<Record> found;
    EXPECT_EQ(pager.find(dataKey(1, 2), &found), kFileSystemError) << c.name;
    EXPECT_EQ(pager.corruptionStatus(), c.status) << c.name;
    // The corruption sticks: later calls fail at once.
    EXPECT_EQ(pager.nextAfter({}, &found), kFileSystemError) << c.name;
  }
  MemoryFile failing(built.bytes);
  Pager pager(failing, false);
  ASSERT_EQ(pager.open(), 0);
  // Set after open, so the header read succeeds and the page read fails. The caller gets
  // kFileSystemError, and the status tells a failed read from bad content.
  failing.readError = kInputOutputError;
  std::optional<Record> found;
  EXPECT_EQ(pager.find(dataKey(1, 2), &found), kFileSystemError);
  EXPECT_EQ(pager.corruptionStatus(), kReadFailed);
}

// A three-level tree with a damaged child number is corruption, never a shorter table.
TEST(PagerTree, DamagedChildNumbersAreCorruption) {
  const std::vector<Record> records = dataRecords(2, 200);
  // 199 records and the empty one, six to a page, make 34 leaves, 6 level-1 pages and a root.
  const BuiltFile built = testing::buildFile(records, {.maxRecordsPerPage = 6});
  std::vector<testing::BuiltPage> level1;
  std::vector<testing::BuiltPage> leaves;
  for (const auto& p : built.pages) {
    if (p.level == 1) level1.push_back(p);
    if (p.level == 0) leaves.push_back(p);
  }
  ASSERT_GE(level1.size(), 2u);
  ASSERT_GE(built.pages.back().level, 2);
  const std::uint32_t root = built.header.root;
  // File offset of entry i in a page's child list, which starts behind the 13-byte head with 4
  // bytes per child.
  const auto childSlot = [](const testing::BuiltPage& p, int i) { return pageOffset(p.number) + 13 + 4 * i; };

  struct Case {
    const char* name;
    std::uint64_t offset;  // a child-list entry
    std::uint32_t value;
    int walkStatus;  // through nextAfter
    int treeStatus;  // through walkTree
  };
  // The two readers notice different things. nextAfter finds a child of the wrong level or one
  // that does not fit its separator; walkTree also notices a page it has already visited. The last
  // leaf is wrong for its separator but not yet visited at that point, so there both report the
  // separator.
  const Case cases[] = {
      {"child of a level-1 page is the root (a loop)", childSlot(level1[1], 1), root, kChildLevelMismatch,
       kPageReachedTwice},
      {"child of a level-1 page is a level-1 page", childSlot(level1[1], 1), level1[0].number,
       kChildLevelMismatch, kPageReachedTwice},
      {"two separators share one child", childSlot(level1[1], 1), 0, kSeparatorMismatch, kPageReachedTwice},
      {"a child that belongs to another separator", childSlot(level1[1], 1), leaves.back().number,
       kSeparatorMismatch, kSeparatorMismatch},
  };
  for (const Case& c : cases) {
    Bytes bytes = built.bytes;
    testing::patchLittle32(bytes, c.offset, c.value);
    {
      MemoryFile file(bytes);
      Pager pager(file, false);
      ASSERT_EQ(pager.open(), 0);
      std::vector<Record> walked;
      EXPECT_EQ(walkAll(pager, &walked), kFileSystemError) << c.name;
      EXPECT_EQ(pager.corruptionStatus(), c.walkStatus) << c.name;
    }
    // A new Pager is needed, because the first one would keep failing with the status from its own
    // walk.
    MemoryFile file(bytes);
    Pager pager(file, false);
    ASSERT_EQ(pager.open(), 0);
    EXPECT_EQ(pager.walkTree([](const Record&) { return 0; }), kFileSystemError) << c.name;
    EXPECT_EQ(pager.corruptionStatus(), c.treeStatus) << c.name;
  }
}

// Two states of one table, where the new one extends the old from record 60 to record 120. Members
// are initialised in declaration order, so the record lists must stay above the files built from
// them.
struct LogFixture {
  std::vector<Record> oldRecords = dataRecords(2, 60);
  std::vector<Record> newRecords = dataRecords(2, 120);
  BuiltFile oldFile = testing::buildFile(oldRecords, {.maxRecordsPerPage = 10});
  BuiltFile newFile = testing::buildFile(newRecords, {.maxRecordsPerPage = 10});
};

TEST(PagerRecovery, CompleteAndCutShortLogs) {
  const LogFixture f;
  struct Case {
    const char* name;
    bool cutShort;
    bool writeAccess;
    Pager::Recovery recovery;
    const std::vector<Record>* state;
  };
  // Write access decides whether the file is changed, and completeness of the log decides which
  // state is seen. A read-only opener of a complete log must see the new records without applying
  // anything.
  const Case cases[] = {
      {"complete, with write access", false, true, Pager::Recovery::kApplied, &f.newRecords},
      {"complete, read only", false, false, Pager::Recovery::kReadThrough, &f.newRecords},
      {"cut short, with write access", true, true, Pager::Recovery::kDiscarded, &f.oldRecords},
      {"cut short, read only", true, false, Pager::Recovery::kIgnored, &f.oldRecords},
  };
  for (const Case& c : cases) {
    const Bytes pending = testing::withPendingLog(f.oldFile, f.newFile, c.cutShort);
    Header onDisk;
    ASSERT_EQ(parseHeader(pending, &onDisk), 0);
    // A log with nothing but its 512-byte header copy would let the test pass without a page ever
    // being restored.
    ASSERT_GT(onDisk.logEnd - onDisk.logStart, 512u) << "the log must hold page copies";
    MemoryFile file(pending);
    Pager pager(file, c.writeAccess);
    ASSERT_EQ(pager.open(), 0) << c.name;
    EXPECT_EQ(pager.recovery(), c.recovery) << c.name;
    std::vector<Record> walked;
    ASSERT_EQ(walkAll(pager, &walked), 0) << c.name;
    EXPECT_EQ(walked, *c.state) << c.name;
    if (!c.writeAccess) {
      EXPECT_EQ(file.bytes, pending) << c.name << ": a reader changed the file";
      continue;
    }
    Header after;
    ASSERT_EQ(parseHeader(file.bytes, &after), 0);
    // Recovery leaves an empty log: start and end both lie at the end of data.
    EXPECT_EQ(after.logStart, endOfData(after)) << c.name;
    EXPECT_EQ(after.logEnd, after.logStart) << c.name;
    // The log's header copy counts its commit; completing or discarding the log counts again.
    EXPECT_EQ(after.changes, f.oldFile.header.changes + (c.cutShort ? 1u : 2u)) << c.name;
    // The header is written last, after the copied pages were forced to disk, and forced itself.
    ASSERT_GE(file.events.size(), 2u);
    const auto& events = file.events;
    EXPECT_EQ(events[events.size() - 2].kind, MemoryFile::Event::kWrite);
    EXPECT_EQ(events[events.size() - 2].offset, 0u);
    EXPECT_EQ(events.back().kind, MemoryFile::Event::kSync);
    if (!c.cutShort) {
      EXPECT_EQ(events[events.size() - 3].kind, MemoryFile::Event::kSync) << c.name;
      // No earlier event may be at offset 0. Until the final write the header on disk still refers
      // to the log, so an interrupted recovery can start over. Writing i + 3 on the left keeps the
      // unsigned bound from wrapping.
      for (std::size_t i = 0; i + 3 < events.size(); ++i) EXPECT_NE(events[i].offset, 0u);
    }
    // Reopened, the file holds the same state with no log.
    MemoryFile reopened(file.bytes);
    Pager again(reopened, false);
    ASSERT_EQ(again.open(), 0);
    EXPECT_EQ(again.recovery(), Pager::Recovery::kNone);
    ASSERT_EQ(walkAll(again, &walked), 0);
    EXPECT_EQ(walked, *c.state) << c.name;
  }
}

TEST(PagerRecovery, TransactionMarkerMakesTheLogIncomplete) {
  LogFixture f;
  f.newRecords.push_back(makeRecord(transactionMarkerKey()));
  // The fixture built newFile before the marker was added, so it has to be built again.
  f.newFile = testing::buildFile(f.newRecords, {.maxRecordsPerPage = 10});
  MemoryFile file(testing::withPendingLog(f.oldFile, f.newFile, false));
  Pager pager(file, false);
  ASSERT_EQ(pager.open(), 0);
  // The log is whole here; the marker among the new records alone makes it count as unfinished,
  // and the old state is read.
  EXPECT_EQ(pager.recovery(), Pager::Recovery::kIgnored);
  std::vector<Record> walked;
  ASSERT_EQ(walkAll(pager, &walked), 0);
  EXPECT_EQ(walked, f.oldRecords);
}

TEST(PagerRecovery, MalformedLogs) {
  const LogFixture f;
  const Bytes pending = testing::withPendingLog(f.oldFile, f.newFile, false);
  Header h0;
  ASSERT_EQ(parseHeader(pending, &h0), 0);
  struct Case {
    const char* name;
    std::uint64_t offset;  // in the file
    std::uint32_t value;
    bool wide;  // 32-bit field, else 16-bit
    int rc;
    int status;
  };
  const std::uint64_t first = h0.logStart;
  // Two outcomes are expected. Bad sizes or log bounds mean the log cannot be followed to its end,
  // so it counts as cut short and is discarded, leaving the old records. A copy with a wrong
  // target address is corruption, and opening fails. Targets must lie on 512 + 256 x n within the
  // data: 0x100 is inside the header, and 512 + 17 is between two blocks.
  const Case cases[] = {
      {"a copy of size 0", first + 4, 0, false, 0, 0},
      {"a copy larger than any page", first + 4, 20000, false, 0, 0},
      {"LogEnd between two copies", 10, h0.logEnd - 256, true, 0, 0},
      {"LogStart beyond the file", 6, h0.logEnd + 4096, true, 0, 0},
      {"a copy aimed beyond the data", first, 512 + 256 * 100000u, true, kFileSystemError, kLogOutsideFile},
      {"a copy aimed at the header", first, 0x100, true, kFileSystemError, kLogOutsideFile},
      {"a copy aimed off a block boundary", first, 512 + 17, true, kFileSystemError, kLogOutsideFile},
  };
  // The header copy claims data beyond LogStart: its pages would lie over the log itself.
  Bytes overLog = pending;
  {
    // The header copy is the last 512 bytes of the log, behind the page copies.
    const std::uint64_t copyAt = h0.logEnd - 512;
    Header copy;
    ASSERT_EQ(parseHeader(ByteSpan(overLog).subspan(copyAt), &copy), 0);
    copy.regionStart[59] = copy.regionEnd[58];
    // Adds 59 x 40 = 2360 blocks, or 604160 bytes, to the end of data claimed by the copy, far
    // past LogStart. The header at the front of the file stays as it was.
    copy.regionEnd[59] = copy.regionStart[59] + 59 * 40;
    const Bytes image = serializeHeader(copy);
    std::copy(image.begin(), image.end(), overLog.begin() + static_cast<std::ptrdiff_t>(copyAt));
    MemoryFile file(overLog);
    Pager pager(file, true);
    EXPECT_EQ(pager.open(), kFileSystemError);
    EXPECT_EQ(pager.corruptionStatus(), kLogOutsideFile);
    // Even with write access, a refused log leaves the file byte for byte unchanged.
    EXPECT_EQ(file.bytes, overLog);
  }
  for (const Case& c : cases) {
    Bytes bytes = pending;
    if (c.wide) {
      testing::patchLittle32(bytes, c.offset, c.value);
    } else {
      testing::patchLittle16(bytes, c.offset, static_cast<std::uint16_t>(c.value));
    }
    MemoryFile file(bytes);
    Pager pager(file, true);
    EXPECT_EQ(pager.open(), c.rc) << c.name;
    EXPECT_EQ(pager.corruptionStatus(), c.status) << c.name;
    if (c.rc != 0) {
      EXPECT_EQ(file.bytes, bytes) << c.name << ": a refused log was applied";
      continue;
    }
    // The Pager stays usable after discarding the log, and the walk below must find the old state
    // complete.
    EXPECT_EQ(pager.recovery(), Pager::Recovery::kDiscarded) << c.name;
    std::vector<Record> walked;
    ASSERT_EQ(walkAll(pager, &walked), 0) << c.name;
    EXPECT_EQ(walked, f.oldRecords) << c.name;
  }
}

}  // namespace
}  // namespace vorka::tps
