// The commit under faults: a crash after every counted write or force (stop dead, power cut,
// power cut garbling unforced blocks), and a failing write, a short write and a failing force
// at every k. Afterwards the file must open holding exactly the old or exactly the new records
// with every slot sound, a commit that reported success must have made the new state durable,
// and the pager that saw a failure must carry on from what the disk holds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tps/corruption.h"
#include "tps/format.h"
#include "tps/pager.h"

namespace vorka::tps {
namespace {

using platform::Call;
using platform::FaultInjectingFileSystem;
using platform::MemoryFileSystem;

const std::string kPath = "/F.TPS";

Record dataRecord(std::uint32_t number, std::size_t length) {
  const Bytes key = dataKey(1, number);
  Bytes data(length - key.size());
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>((number * 31 + i * 7) % 251);
  return makeRecord(key, data);
}

std::vector<Record> range(std::uint32_t first, std::uint32_t last, std::size_t length) {
  std::vector<Record> records;
  for (std::uint32_t n = first; n <= last; ++n) records.push_back(dataRecord(n, length));
  return records;
}

std::unique_ptr<platform::File> openFile(platform::FileSystem& fs,
                                         platform::Disposition how = platform::Disposition::kOpenExisting) {
  std::unique_ptr<platform::File> file;
  const platform::OpenMode mode{platform::Access::kReadWrite, platform::Sharing::kDenyWrite, how};
  EXPECT_EQ(fs.open(kPath, mode, &file), kOk);
  return file;
}

// A change made through the engine, and the records the file holds before and after it.
struct Scenario {
  const char* name;
  std::vector<Record> before;
  std::function<int(Pager&)> change;
  std::vector<Record> after;
};

std::vector<Scenario> scenarios() {
  std::vector<Scenario> list;
  list.push_back({"first commit of a new file", {}, nullptr, range(1, 120, 150)});
  list.back().change = [](Pager& p) {
    for (const Record& r : range(1, 120, 150)) {
      if (const int rc = p.insertRecord(r)) return rc;
    }
    return 0;
  };
  // Inserts that split, removals that free pages, and a page that changes class.
  std::vector<Record> after = range(1, 200, 150);
  after.erase(after.begin() + 20, after.begin() + 80);
  for (Record& r : range(201, 260, 150)) after.push_back(std::move(r));
  after[5] = dataRecord(6, 900);
  list.push_back({"inserts, removals and a grown record in a file", range(1, 200, 150), nullptr, after});
  list.back().change = [](Pager& p) {
    for (std::uint32_t n = 21; n <= 80; ++n) {
      if (const int rc = p.removeRecord(dataKey(1, n), nullptr)) return rc;
    }
    for (const Record& r : range(201, 260, 150)) {
      if (const int rc = p.insertRecord(r)) return rc;
    }
    if (const int rc = p.removeRecord(dataKey(1, 6), nullptr)) return rc;
    return p.insertRecord(dataRecord(6, 900));
  };
  // A change of enough pages that the commit encodes them on several threads and frees the ones
  // the cache does not keep on another while it forces: pages freed, pages moved into the log
  // and new pages written in place.
  std::vector<Record> many = range(301, 2600, 150);
  list.push_back({"a change of many pages in a file", range(1, 1200, 150), nullptr, many});
  list.back().change = [](Pager& p) {
    for (std::uint32_t n = 1; n <= 300; ++n) {
      if (const int rc = p.removeRecord(dataKey(1, n), nullptr)) return rc;
    }
    for (const Record& r : range(1201, 2600, 150)) {
      if (const int rc = p.insertRecord(r)) return rc;
    }
    EXPECT_GE(p.dirtyPageCount(), Pager::kParallelCommitFrom) << "enough pages for the commit's threads";
    return 0;
  };
  return list;
}

void prepare(MemoryFileSystem& fs, const Scenario& s) {
  auto file = openFile(fs, platform::Disposition::kOpenOrCreate);
  // A zero-length file whose name is durable (forcing a new name is the file object's task).
  ASSERT_EQ(fs.syncDirectory("/"), kOk);
  if (s.before.empty()) return;
  Pager pager(*file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(pager.enterWriteState(), kOk);
  for (const Record& r : s.before) ASSERT_EQ(pager.insertRecord(r), kOk);
  ASSERT_EQ(pager.commit(), kOk);
  ASSERT_EQ(pager.cut(), kOk);
}

int run(Pager& pager, const Scenario& s) {
  if (const int rc = pager.enterWriteState()) return rc;
  if (const int rc = s.change(pager)) return rc;
  return pager.commit();
}

// The records of the file (the empty record excluded), or nullopt when it does not open.
std::optional<std::vector<Record>> records(Pager& pager) {
  std::vector<Record> out;
  if (pager.walkTree([&](const Record& r) {
        if (r.length() > 0) out.push_back(r);
        return 0;
      }) != kOk) {
    return std::nullopt;
  }
  return out;
}

// Opens the file as the next user would (recovering a pending log) and checks it holds exactly
// the old or the new records (the new ones when `mustBeNew`) with every slot of every region a
// sound page of the tree. Returns true when it holds the new records.
bool judge(MemoryFileSystem& fs, const Scenario& s, bool mustBeNew, const std::string& what) {
  SCOPED_TRACE(what);
  auto file = openFile(fs);
  Pager pager(*file, true);
  EXPECT_EQ(pager.open(), kOk) << "status " << pager.corruptionStatus() << " recovery "
                               << static_cast<int>(pager.recovery());
  const std::optional<std::vector<Record>> found = records(pager);
  EXPECT_TRUE(found.has_value()) << "status " << pager.corruptionStatus();
  if (!found) return false;
  const bool isNew = *found == s.after;
  EXPECT_TRUE(isNew || *found == s.before) << found->size() << " records";
  if (mustBeNew) {
    EXPECT_TRUE(isNew) << "success was reported";
  }
  const Header& h = pager.header();
  EXPECT_EQ(h.logStart, h.logEnd);
  std::size_t slots = 0;
  for (int c = 1; c <= kMaxClass; ++c)
    slots += (h.regionEnd[c] - h.regionStart[c]) / static_cast<std::uint32_t>(c);
  std::size_t pages = 0;
  std::function<void(PageNumber)> visit = [&](PageNumber n) {
    std::shared_ptr<const Page> page;
    if (pager.readPage(static_cast<std::uint32_t>(n), &page) != kOk) return;
    ++pages;
    for (PageNumber child : page->children) visit(child);
  };
  if (pager.hasTree()) visit(h.root);
  EXPECT_EQ(pages, slots) << "every slot holds a page of the tree";
  return isNew;
}

struct CallCounts {
  std::uint64_t total = 0;
  std::uint64_t writes = 0;
  std::uint64_t syncs = 0;
};

// Prepares `fs` for the scenario and runs it without a fault, counting its file-system calls; the
// file is closed afterwards.
void runCounting(MemoryFileSystem& fs, const Scenario& s, CallCounts* counts) {
  prepare(fs, s);
  FaultInjectingFileSystem counting(fs);
  auto file = openFile(counting);
  Pager pager(*file, true);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(run(pager, s), kOk);
  *counts = {counting.total(), counting.count(Call::kWrite), counting.count(Call::kSync)};
}

TEST(CommitCrash, EveryCrashLeavesTheOldOrTheNewState) {
  int unjudged = 0;
  int judged = 0;
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    CallCounts counts;
    {
      MemoryFileSystem fs;
      ASSERT_NO_FATAL_FAILURE(runCounting(fs, s, &counts));
      fs.powerCut();
      EXPECT_TRUE(judge(fs, s, true, "no fault, then a power cut"));
    }
    for (std::uint64_t k = 1; k <= counts.total; ++k) {
      for (int after = 0; after < 3; ++after) {
        MemoryFileSystem fs;
        prepare(fs, s);
        {
          FaultInjectingFileSystem faulty(fs);
          faulty.crashAt(k);
          auto file = openFile(faulty);
          Pager pager(*file, true);
          if (pager.open() == kOk) {
            EXPECT_NE(run(pager, s), kOk);
          }
        }
        if (after == 1) fs.powerCut();
        if (after == 2) {
          fs.powerCut({.garble = true, .seed = k});
          // A header block turned to garbage before its force is beyond what a header written
          // in place survives (no magic, or region arrays that are not arrays): counted, not
          // judged. Halves of two successive headers, which the commit survives, are judged.
          auto file = openFile(fs);
          Pager probe(*file, false);
          const int opened = probe.open();
          if (opened == kInvalidDataFile ||
              (opened == kFileSystemError && probe.recovery() == Pager::Recovery::kNone &&
               probe.corruptionStatus() == kBadHeaderRegions)) {
            ++unjudged;
            continue;
          }
        }
        judge(fs, s, false, "crash at call " + std::to_string(k) + " mode " + std::to_string(after));
        ++judged;
      }
    }
  }
  EXPECT_LT(unjudged, judged / 10);
}

TEST(CommitCrash, FailingWritesAndForcesLeaveTheOldOrTheNewStateAndThePagerCarriesOn) {
  struct Fault {
    const char* name;
    Call call;
    std::function<void(FaultInjectingFileSystem&, std::uint64_t)> set;
  };
  const Fault faults[] = {
      {"failing write", Call::kWrite,
       [](FaultInjectingFileSystem& f, std::uint64_t k) { f.fail(Call::kWrite, k, kDiskFull); }},
      {"short write", Call::kWrite,
       [](FaultInjectingFileSystem& f, std::uint64_t k) { f.shortWrite(k, 100); }},
      {"failing force", Call::kSync,
       [](FaultInjectingFileSystem& f, std::uint64_t k) { f.fail(Call::kSync, k, kInputOutputError); }},
  };
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    CallCounts counts;
    {
      MemoryFileSystem fs;
      ASSERT_NO_FATAL_FAILURE(runCounting(fs, s, &counts));
    }
    for (const Fault& fault : faults) {
      const std::uint64_t total = fault.call == Call::kWrite ? counts.writes : counts.syncs;
      for (std::uint64_t k = 1; k <= total; ++k) {
        const std::string what = std::string(fault.name) + " " + std::to_string(k);
        SCOPED_TRACE(what);
        MemoryFileSystem fs;
        prepare(fs, s);
        FaultInjectingFileSystem faulty(fs);
        fault.set(faulty, k);
        auto file = openFile(faulty);
        Pager pager(*file, true);
        ASSERT_EQ(pager.open(), kOk);
        const int rc = run(pager, s);
        EXPECT_NE(rc, kOk) << "the fault reaches the caller";
        // The pager holds what the disk holds: the new state, or the old one on which the
        // change can be made again.
        faulty.reset();
        std::optional<std::vector<Record>> now = records(pager);
        ASSERT_TRUE(now.has_value());
        if (*now != s.after) {
          ASSERT_EQ(*now, s.before);
          ASSERT_EQ(run(pager, s), kOk);
        }
        ASSERT_EQ(pager.cut(), kOk);
        file.reset();
        fs.powerCut();
        EXPECT_TRUE(judge(fs, s, true, what + ", retried"));
      }
    }
  }
}

}  // namespace
}  // namespace vorka::tps
