// The writing engine: tree creation, inserts and splits, removals, slot allocation, the commit
// and cut, each checked by reopening the file with a fresh reading pager.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>

#include "platform/errors.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_tables.h"
#include "tps/corruption.h"
#include "tps/format.h"
#include "tps/pager.h"

namespace vorka::tps {
namespace {

using testing::MemoryFile;

Bytes filler(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& byte : b) {
    x = x * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(x >> 24);  // incompressible
  }
  return b;
}

Record dataRecord(std::uint32_t table, std::uint32_t number, std::size_t length) {
  const Bytes key = dataKey(table, number);
  return makeRecord(key, filler(length - key.size(), number));
}

// Every record of the file read by a fresh pager (the empty record excluded), and the check that
// every page decodes and the tree is sound.
std::vector<Record> readBack(MemoryFile& file) {
  Pager reader(file, false);
  EXPECT_EQ(reader.open(), kOk);
  std::vector<Record> records;
  EXPECT_EQ(reader.walkTree([&](const Record& r) {
    if (r.length() > 0) records.push_back(r);
    return 0;
  }),
            kOk);
  EXPECT_EQ(reader.corruptionStatus(), 0);
  return records;
}

std::vector<Record> sorted(std::vector<Record> records) {
  std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return compareKeys(a.key(), b.key()) < 0; });
  return records;
}

int insertAll(Pager& pager, const std::vector<Record>& records) {
  if (const int rc = pager.enterWriteState()) return rc;
  for (const Record& r : records) {
    if (const int rc = pager.insertRecord(r)) return rc;
  }
  return kOk;
}

// The file's structure as a writer must leave it: sound regions, every slot of every region a
// page of the tree reached exactly once, each slot's image equal to the re-encoding of its
// decoded page (so moving an unchanged page rewrites the same bytes), and the estimate stored
// exactly. Returns the tree's height.
int checkStructure(MemoryFile& file) {
  Header h;
  EXPECT_EQ(parseHeader(file.bytes, &h), kOk);
  EXPECT_EQ(checkRegions(h), kOk);
  EXPECT_EQ(h.logStart, h.logEnd);
  std::map<std::uint32_t, int> slots;  // page -> class
  for (int c = 1; c <= kMaxClass; ++c) {
    if (c >= 2 && h.regionStart[c] != h.regionEnd[c]) {
      EXPECT_LT(h.regionStart[c] - h.regionEnd[c - 1], static_cast<std::uint32_t>(c)) << "gap below " << c;
    }
    for (std::uint32_t p = h.regionStart[c]; p < h.regionEnd[c]; p += static_cast<std::uint32_t>(c)) {
      slots[p] = c;
      const auto offset = static_cast<std::size_t>(pageOffset(p));
      const std::size_t size = static_cast<std::size_t>(c) * kBlockSize;
      if (offset + size > file.bytes.size()) {
        ADD_FAILURE() << "slot " << p << " past the end of the file";
        continue;
      }
      const ByteSpan image = ByteSpan(file.bytes).subspan(offset, size);
      Page page;
      EXPECT_EQ(decodePage(image, c, p, &page), 0) << "slot " << p;
      page.sizeEstimate = getLittle16(image.subspan(kSizeEstimateOffset));
      EXPECT_EQ(page.sizeEstimate, computeSizeEstimate(page)) << "slot " << p;
      EncodedPage again;
      EXPECT_EQ(encodePage(page, &again), 0);
      EXPECT_TRUE(std::equal(image.begin(), image.end(), again.image.begin(), again.image.end()))
          << "slot " << p << " re-encodes differently";
    }
  }
  Pager reader(file, false);
  EXPECT_EQ(reader.open(), kOk);
  int height = 0;
  std::map<std::uint32_t, int> reached;
  std::function<void(std::uint32_t, int)> visit = [&](std::uint32_t number, int depth) {
    std::shared_ptr<const Page> page;
    ASSERT_EQ(reader.readPage(number, &page), kOk);
    ++reached[number];
    height = std::max(height, depth);
    for (PageNumber child : page->children) visit(static_cast<std::uint32_t>(child), depth + 1);
  };
  if (h.changes != 0) visit(h.root, 1);
  for (const auto& [p, c] : slots) EXPECT_EQ(reached[p], 1) << "slot " << p << " of class " << c;
  EXPECT_EQ(reached.size(), slots.size());
  return height;
}

// Writes `records` into a new file in one batch, committed and cut.
MemoryFile newFile(const std::vector<Record>& records) {
  MemoryFile file;
  Pager pager(file, true);
  EXPECT_EQ(pager.open(), kOk);
  EXPECT_EQ(insertAll(pager, records), kOk);
  EXPECT_EQ(pager.commit(), kOk);
  EXPECT_EQ(pager.cut(), kOk);
  return file;
}

std::vector<Record> tableData(std::uint32_t table, std::uint32_t count, std::size_t length,
                              std::uint32_t first = 1) {
  std::vector<Record> records;
  for (std::uint32_t n = first; n < first + count; ++n) records.push_back(dataRecord(table, n, length));
  return records;
}

Header headerOf(const MemoryFile& file) {
  Header h;
  EXPECT_EQ(parseHeader(file.bytes, &h), kOk);
  return h;
}

TEST(Writer, FontFileOfAnEmptyDirectory) {
  MemoryFile file;
  Pager pager(file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(pager.enterWriteState(), kOk);
  std::uint32_t table = 0;
  ASSERT_EQ(pager.issueNumber(&table), kOk);
  testing::TableOptions options;
  options.table = table;
  const std::vector<Record> records = testing::tableRecords(fontDeclaration(), {}, options);
  ASSERT_EQ(records.size(), 5u);
  ASSERT_EQ(insertAll(pager, records), kOk);
  ASSERT_EQ(pager.commit(), kOk);
  ASSERT_EQ(pager.cut(), kOk);

  EXPECT_EQ(file.bytes.size(), 1536u);
  const Header h = headerOf(file);
  EXPECT_EQ(h.root, 0u);
  EXPECT_EQ(h.lastNumber, 1u);
  EXPECT_EQ(h.logStart, 1536u);
  EXPECT_EQ(h.logEnd, 1536u);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(h.regionStart[c], 0u) << c;
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(h.regionEnd[c], 0u) << c;
  EXPECT_EQ(h.regionEnd[4], 4u);
  for (int c = 5; c <= kMaxClass; ++c) {
    EXPECT_EQ(h.regionStart[c], 4u) << c;
    EXPECT_EQ(h.regionEnd[c], 4u) << c;
  }
  const ByteSpan page = ByteSpan(file.bytes).subspan(kHeaderSize);
  EXPECT_EQ(getLittle32(page.subspan(kPageOffsetField)), 512u);
  EXPECT_EQ(getLittle16(page.subspan(kSizeEstimateOffset)), 1442);
  EXPECT_EQ(getLittle16(page.subspan(kFullSizeOffset)), 1425);
  EXPECT_EQ(getLittle16(page.subspan(kStoredSizeOffset)), 851);
  EXPECT_EQ(getLittle16(page.subspan(kRecordCountOffset)), 6);
  EXPECT_EQ(page[kLevelOffset], 0);
  EXPECT_EQ(page[851], kFillerByte);
  EXPECT_EQ(page[1023], kFillerByte);
  EXPECT_EQ(readBack(file), sorted(records));
  EXPECT_EQ(checkStructure(file), 1);
}

TEST(Writer, SplitRule) {
  struct Case {
    const char* name;
    std::uint32_t count;
    std::size_t length;
    int height;
  };
  // The first leaf also holds the empty record (5 to the estimate, one to the count).
  const Case cases[] = {
      {"20 records, 19 of 200 bytes, stay in one leaf", 19, 200, 1},
      {"the 21st record of the leaf splits it (estimate 4323)", 20, 200, 2},
      {"two records of 7000 bytes stay (estimate 14028)", 2, 7000, 1},
      {"a third record of 7000 bytes passes 15094 and splits", 3, 7000, 2},
      {"a record of 15076 bytes takes a leaf of its own (estimate 15094)", 1, 15076, 2},
      {"3000 records in key order fill 150 leaves under the root", 3000, 200, 2},
      {"6000 make a tree of three levels", 6000, 200, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Record> records = tableData(1, c.count, c.length);
    MemoryFile file = newFile(records);
    EXPECT_EQ(checkStructure(file), c.height);
    EXPECT_EQ(readBack(file), records);
  }
}

// The record counts of the file's leaves in key order, read by a fresh pager.
std::vector<std::size_t> leafSizes(MemoryFile& file) {
  Pager reader(file, false);
  EXPECT_EQ(reader.open(), kOk);
  std::vector<std::size_t> sizes;
  std::function<void(std::uint32_t)> visit = [&](std::uint32_t number) {
    std::shared_ptr<const Page> page;
    ASSERT_EQ(reader.readPage(number, &page), kOk);
    if (page->level == 0) sizes.push_back(page->records.size());
    for (PageNumber child : page->children) visit(static_cast<std::uint32_t>(child));
  };
  visit(headerOf(file).root);
  return sizes;
}

TEST(Writer, RecordsAddedInKeyOrderFillTheirLeaves) {
  // A leaf of 200-byte records splits at its 21st: in key order every leaf but the last keeps
  // the 20 it held, also when the table's records end before another table's. Any other order
  // splits at the middle record, which leaves a third more leaves at the least.
  const std::vector<Record> first = tableData(1, 3000, 200);
  const std::vector<Record> second = tableData(2, 40, 200);
  std::vector<Record> secondFirst = second;
  secondFirst.insert(secondFirst.end(), first.begin(), first.end());
  std::vector<Record> decreasing(first.rbegin(), first.rend());
  std::vector<Record> shuffled = first;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
  struct Case {
    const char* name;
    const std::vector<Record>& records;
    std::size_t shortLeaves;  // at most this many leaves hold fewer than 20; -1: not in key order
  };
  constexpr auto kNotInKeyOrder = static_cast<std::size_t>(-1);
  // Before the second table, its records that the first one's run met move out of its way once,
  // into leaves of their own, and the first of the run's leaves took its first record by the
  // middle rule.
  const Case cases[] = {{"one table", first, 1},
                        {"before another table's records", secondFirst, 6},
                        {"decreasing", decreasing, kNotInKeyOrder},
                        {"shuffled", shuffled, kNotInKeyOrder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file = newFile(c.records);
    checkStructure(file);
    EXPECT_EQ(readBack(file), sorted(c.records));
    const std::vector<std::size_t> sizes = leafSizes(file);
    if (c.shortLeaves == kNotInKeyOrder) {
      EXPECT_GT(sizes.size(), 200u);
      continue;
    }
    const auto shortLeaves = std::count_if(sizes.begin(), sizes.end(), [](std::size_t n) { return n < 20; });
    EXPECT_LE(static_cast<std::size_t>(shortLeaves), c.shortLeaves);
    EXPECT_LE(sizes.size(), (c.records.size() + 1) / 20 + c.shortLeaves);
  }
}

TEST(Writer, AFileWrittenInKeyOrderTakesRandomInsertsAndRemovals) {
  // Full leaves take the next insertion with a split at their middle record, and removals
  // empty and free them as in any file.
  std::vector<Record> even;
  std::vector<Record> odd;
  for (std::uint32_t n = 1; n <= 6000; ++n) (n % 2 == 0 ? even : odd).push_back(dataRecord(1, n, 200));
  MemoryFile file = newFile(even);
  std::mt19937 random(23);
  std::shuffle(odd.begin(), odd.end(), random);
  odd.resize(1500);
  std::vector<Record> removed;
  std::vector<Record> kept;
  for (const Record& r : even) (random() % 3 == 0 ? removed : kept).push_back(r);
  std::shuffle(removed.begin(), removed.end(), random);
  Pager pager(file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(pager.enterWriteState(), kOk);
  for (std::size_t i = 0; i < std::max(odd.size(), removed.size()); ++i) {
    if (i < odd.size()) {
      ASSERT_EQ(pager.insertRecord(odd[i]), kOk);
    }
    if (i < removed.size()) {
      Record taken;
      ASSERT_EQ(pager.removeRecord(removed[i].key(), &taken), kOk);
    }
  }
  ASSERT_EQ(pager.commit(), kOk);
  ASSERT_EQ(pager.cut(), kOk);
  checkStructure(file);
  kept.insert(kept.end(), odd.begin(), odd.end());
  EXPECT_EQ(readBack(file), sorted(kept));
}

TEST(Writer, RootSplitKeepsRootAndRaisesItsLevel) {
  MemoryFile file = newFile(tableData(1, 20, 200));
  const Header before = headerOf(file);
  Pager pager(file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(insertAll(pager, tableData(1, 1, 200, 21)), kOk);
  EXPECT_EQ(pager.header().root, before.root) << "the split root keeps its number until the commit";
  std::shared_ptr<const Page> root;
  ASSERT_EQ(pager.readPage(before.root, &root), kOk);
  EXPECT_EQ(root->level, 1);
  EXPECT_EQ(root->records.size(), 2u);
  ASSERT_EQ(pager.commit(), kOk);
  EXPECT_EQ(checkStructure(file), 2);
  EXPECT_EQ(readBack(file), tableData(1, 21, 200));
}

TEST(Writer, PageGrowingFromClassOneToTwoMovesRegions) {
  // Small leaves of class 1: a separator tree over leaves of 3 short records each.
  std::vector<Record> records;
  for (std::uint32_t n = 1; n <= 60; ++n) records.push_back(dataRecord(1, n, 40));
  testing::BuildOptions options;
  options.maxRecordsPerPage = 3;
  MemoryFile file(testing::buildFile(records, options).bytes);
  const Header before = headerOf(file);
  ASSERT_GT(before.regionEnd[1], 3u);
  // The record joins the leaf of record 10, which is not the last page of its region.
  Pager pager(file, true);
  ASSERT_EQ(pager.open(), kOk);
  const Record big = makeRecord(dataKey(1, 10), {});
  Record removed;
  ASSERT_EQ(pager.enterWriteState(), kOk);
  ASSERT_EQ(pager.removeRecord(big.key(), &removed), kOk);
  Record grown = dataRecord(1, 10, 200);
  ASSERT_EQ(pager.insertRecord(grown), kOk);
  ASSERT_EQ(pager.commit(), kOk);
  const Header after = headerOf(file);
  EXPECT_EQ(after.regionEnd[1] - after.regionStart[1], before.regionEnd[1] - before.regionStart[1] - 1);
  EXPECT_EQ(after.regionEnd[2] - after.regionStart[2], before.regionEnd[2] - before.regionStart[2] + 2);
  records[9] = grown;
  checkStructure(file);
  EXPECT_EQ(readBack(file), records);
  ASSERT_EQ(pager.cut(), kOk);
  checkStructure(file);
  EXPECT_EQ(readBack(file), records);
  EXPECT_EQ(file.bytes.size(), endOfData(after));
}

TEST(Writer, RemovingATableFreesItsPagesAndTheCutFileIsShorter) {
  std::vector<Record> records = tableData(1, 400, 200);
  const std::vector<Record> other = tableData(2, 30, 100);
  records.insert(records.end(), other.begin(), other.end());
  MemoryFile file = newFile(records);
  const std::size_t longBefore = file.bytes.size();
  Pager pager(file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(pager.enterWriteState(), kOk);
  ASSERT_EQ(pager.removeTable(1), kOk);
  ASSERT_EQ(pager.removeTable(7), kOk) << "a table without records";
  ASSERT_EQ(pager.commit(), kOk);
  ASSERT_EQ(pager.cut(), kOk);
  EXPECT_LT(file.bytes.size(), longBefore / 4);
  checkStructure(file);
  EXPECT_EQ(readBack(file), other);
}

// A file in memory that counts the reads made of it.
class CountingFile final : public MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
    ++reads;
    return MemoryFile::read(offset, data, size, done);
  }
  int reads = 0;
};

TEST(Writer, RemovingATableLeavesTheFileOfRemovingItsRecordsLastFirst) {
  // The table shares its first and last leaves with the tables around it, or holds the last
  // table number, whose keys end the tree; its leaves hang from several pages of a third level;
  // or some of its leaves were changed in the same batch. Removing it leaf by leaf from its end,
  // its leaves that hold only its records unread, must leave the same bytes as one removal per
  // record, last first.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> tables;
    std::uint32_t removed;
    std::uint32_t count = 300;  // records per table
    bool changedFirst = false;  // every 97th record of the table replaced first
  };
  const Case cases[] = {
      {"between two tables", {1, 2, 3}, 2},
      {"before another", {1, 2}, 1},
      {"after another", {1, 2}, 2},
      {"the last table number", {5, 0xFFFFFFFF}, 0xFFFFFFFF},
      {"leaves under three levels", {1, 2, 3}, 2, 12000},
      {"leaves changed before", {1, 2, 3}, 2, 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Record> records;
    std::vector<Record> kept;
    for (const std::uint32_t table : c.tables) {
      for (const Record& r : tableData(table, c.count, 40 + (table % 5) * 30)) {
        records.push_back(r);
        if (table != c.removed) kept.push_back(r);
      }
    }
    const MemoryFile built = newFile(records);
    // The table's records at the removal, and the changes that come first.
    std::vector<Record> removed;
    for (const Record& r : records) {
      if (getBig32(r.key().first(4)) == c.removed) removed.push_back(r);
    }
    std::vector<std::pair<Record, Record>> replaced;
    for (std::size_t n = 0; c.changedFirst && n < removed.size(); n += 97) {
      replaced.emplace_back(removed[n],
                            dataRecord(c.removed, c.count + 1 + static_cast<std::uint32_t>(n), 300));
      removed[n] = replaced.back().second;
    }
    const auto changeFirst = [&](Pager& pager) {
      for (const auto& [before, after] : replaced) {
        ASSERT_EQ(pager.removeRecord(before.key(), nullptr), kOk);
        ASSERT_EQ(pager.insertRecord(after), kOk);
      }
    };
    CountingFile whole(built.bytes);
    CountingFile oneByOne(built.bytes);
    int readsWhole = 0;
    int readsOneByOne = 0;
    {
      Pager pager(whole, true);
      ASSERT_EQ(pager.open(), kOk);
      ASSERT_EQ(pager.enterWriteState(), kOk);
      changeFirst(pager);
      readsWhole = whole.reads;
      ASSERT_EQ(pager.removeTable(c.removed), kOk);
      readsWhole = whole.reads - readsWhole;
      ASSERT_EQ(pager.commit(), kOk);
    }
    {
      Pager pager(oneByOne, true);
      ASSERT_EQ(pager.open(), kOk);
      ASSERT_EQ(pager.enterWriteState(), kOk);
      changeFirst(pager);
      std::sort(removed.begin(), removed.end(),
                [](const Record& a, const Record& b) { return compareKeys(a.key(), b.key()) > 0; });
      readsOneByOne = oneByOne.reads;
      for (const Record& r : removed) ASSERT_EQ(pager.removeRecord(r.key(), nullptr), kOk);
      readsOneByOne = oneByOne.reads - readsOneByOne;
      ASSERT_EQ(pager.commit(), kOk);
    }
    EXPECT_TRUE(whole.bytes == oneByOne.bytes);
    checkStructure(whole);
    EXPECT_EQ(readBack(whole), kept);
    // The leaves inside the table were not read.
    if (c.count >= 3000) {
      EXPECT_LT(readsWhole, readsOneByOne / 2) << readsWhole << " against " << readsOneByOne;
    }
  }
}

TEST(Writer, InsertionsInEveryOrderLandInTheirLeaves) {
  // Additions in increasing order go to the leaf of the previous one, just after it, without a
  // descent, also right after a split: the orders below mix such runs with jumps back, runs
  // that end before records already present (another table's, as a table's data records end
  // before its bookkeeping records) and descending runs. A record put in the wrong leaf or at
  // the wrong place breaks the order that reading back and the structure check see.
  const std::vector<Record> first = tableData(1, 900, 120);
  const std::vector<Record> second = tableData(2, 300, 40);
  struct Case {
    const char* name;
    std::vector<std::size_t> order;  // indexes into first, then second
  };
  std::vector<std::size_t> increasing(first.size() + second.size());
  std::iota(increasing.begin(), increasing.end(), std::size_t{0});
  std::vector<std::size_t> secondFirst(increasing.begin() + static_cast<std::ptrdiff_t>(first.size()),
                                       increasing.end());
  secondFirst.insert(secondFirst.end(), increasing.begin(),
                     increasing.begin() + static_cast<std::ptrdiff_t>(first.size()));
  std::vector<std::size_t> runs;  // 37 increasing runs, taken in a scrambled order
  const std::size_t runLength = (increasing.size() + 36) / 37;
  for (std::size_t k = 0; k < 37; ++k) {
    const std::size_t begin = (k * 17) % 37 * runLength;
    for (std::size_t i = begin; i < std::min(begin + runLength, increasing.size()); ++i) runs.push_back(i);
  }
  std::vector<std::size_t> decreasing(increasing.rbegin(), increasing.rend());
  std::vector<std::size_t> shuffled = increasing;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  const Case cases[] = {{"increasing", increasing},
                        {"the second table first", secondFirst},
                        {"interleaved runs", runs},
                        {"decreasing", decreasing},
                        {"shuffled", shuffled}};
  std::vector<Record> all = first;
  all.insert(all.end(), second.begin(), second.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.order.size(), all.size());
    std::vector<Record> records;
    for (std::size_t i : c.order) records.push_back(all[i]);
    MemoryFile file = newFile(records);
    checkStructure(file);
    EXPECT_EQ(readBack(file), sorted(all));
  }
}

TEST(Writer, RemovalsInEveryOrderKeepTheTreeSound) {
  const std::vector<Record> records = tableData(1, 600, 150);
  struct Case {
    const char* name;
    std::uint32_t step;  // remove every step-th record
    bool backwards;
  };
  const Case cases[] = {{"every record, first to last", 1, false},
                        {"every record, last to first", 1, true},
                        {"every third record", 3, false},
                        {"every seventh, backwards", 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file = newFile(records);
    Pager pager(file, true);
    ASSERT_EQ(pager.open(), kOk);
    ASSERT_EQ(pager.enterWriteState(), kOk);
    std::vector<Record> kept;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i % c.step == 0)
        order.push_back(i);
      else
        kept.push_back(records[i]);
    }
    if (c.backwards) std::reverse(order.begin(), order.end());
    for (std::size_t i : order) {
      Record removed;
      ASSERT_EQ(pager.removeRecord(records[i].key(), &removed), kOk);
      ASSERT_EQ(removed, records[i]);
    }
    ASSERT_EQ(pager.commit(), kOk);
    ASSERT_EQ(pager.cut(), kOk);
    checkStructure(file);
    EXPECT_EQ(readBack(file), kept);
  }
}

TEST(Writer, ConsistencyFailures) {
  MemoryFile file = newFile(tableData(1, 5, 50));
  const Bytes committed = file.bytes;
  struct Case {
    const char* name;
    std::function<int(Pager&)> change;
    int status;
  };
  const Case cases[] = {
      {"insert in read state", [](Pager& p) { return p.insertRecord(dataRecord(1, 9, 50)); },
       kChangeWithoutWrite},
      {"number in read state",
       [](Pager& p) {
         std::uint32_t n = 0;
         return p.issueNumber(&n);
       },
       kChangeWithoutWrite},
      {"a key already in the file",
       [](Pager& p) {
         if (const int rc = p.enterWriteState()) return rc;
         if (const int rc = p.insertRecord(dataRecord(1, 9, 50))) return rc;
         return p.insertRecord(dataRecord(1, 3, 50));
       },
       kDuplicateKey},
      {"removing a missing record",
       [](Pager& p) {
         if (const int rc = p.enterWriteState()) return rc;
         return p.removeRecord(dataKey(1, 6), nullptr);
       },
       kRemovedRecordMissing},
      {"a record whose leaf of its own would pass 15094",
       [](Pager& p) {
         if (const int rc = p.enterWriteState()) return rc;
         return p.insertRecord(dataRecord(1, 9, 15077));
       },
       kSplitTooFewRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pager pager(file, true);
    ASSERT_EQ(pager.open(), kOk);
    EXPECT_EQ(c.change(pager), kFileSystemError);
    EXPECT_EQ(pager.corruptionStatus(), c.status);
    EXPECT_EQ(pager.commit(), kFileSystemError) << "nothing is committed after a corruption";
    EXPECT_EQ(file.bytes, committed);
  }
  Pager readOnly(file, false);
  ASSERT_EQ(readOnly.open(), kOk);
  EXPECT_EQ(readOnly.enterWriteState(), kAccessDenied);
}

TEST(Writer, DroppedChangesLeaveTheCommittedState) {
  const std::vector<Record> records = tableData(1, 100, 200);
  MemoryFile file = newFile(records);
  Pager pager(file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(insertAll(pager, tableData(1, 100, 200, 101)), kOk);
  ASSERT_EQ(pager.removeTable(1) == kOk && pager.dirtyPageCount() > 0, true);
  pager.dropChanges();
  EXPECT_EQ(pager.dirtyPageCount(), 0u);
  std::optional<Record> found;
  ASSERT_EQ(pager.find(records[50].key(), &found), kOk);
  EXPECT_EQ(found, records[50]);
  ASSERT_EQ(pager.commit(), kOk);
  EXPECT_EQ(readBack(file), records);
}

}  // namespace
}  // namespace vorka::tps
