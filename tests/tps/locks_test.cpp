// Two processes of this program on one file in shared mode: writers that take turns through the
// writer byte and re-read the header, and a reader that never sees a commit half done.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/child_mode.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tps/pager.h"

namespace vorka::tps {
namespace {

Record dataRecord(std::uint32_t table, std::uint32_t number) {
  const Bytes key = dataKey(table, number);
  return makeRecord(key, Bytes(120, static_cast<std::uint8_t>(number)));
}

std::unique_ptr<platform::File> openShared(const std::string& path) {
  std::unique_ptr<platform::File> file;
  const platform::OpenMode mode{platform::Access::kReadWrite, platform::Sharing::kDenyNone,
                                platform::Disposition::kOpenOrCreate};
  if (platform::systemFileSystem().open(path, mode, &file) != kOk) return nullptr;
  return file;
}

// Adds records 1..count of `table`, `perCommit` to a commit, each batch one operation.
int addRecords(const std::string& path, std::uint32_t table, std::uint32_t count, std::uint32_t perCommit) {
  auto file = openShared(path);
  if (!file) return 1;
  Pager pager(*file, true, Pager::Locking::kShared);
  if (pager.open() != kOk) return 2;
  for (std::uint32_t n = 1; n <= count;) {
    if (pager.beginAccess() != kOk || pager.enterWriteState() != kOk) return 3;
    for (std::uint32_t i = 0; i < perCommit && n <= count; ++i, ++n) {
      if (pager.insertRecord(dataRecord(table, n)) != kOk) return 4;
    }
    if (pager.commit() != kOk) return 5;
    pager.endAccess();
  }
  return 0;
}

std::size_t countRecords(Pager& pager, int* rc) {
  std::size_t count = 0;
  *rc = pager.walkTree([&](const Record& r) {
    if (r.length() > 0) ++count;
    return 0;
  });
  return count;
}

// Child: addRecords with the file, table, count and batch size of args.
int addRecordsChild(const std::vector<std::string>& args) {
  return addRecords(args.at(0), static_cast<std::uint32_t>(std::stoul(args.at(1))),
                    static_cast<std::uint32_t>(std::stoul(args.at(2))),
                    static_cast<std::uint32_t>(std::stoul(args.at(3))));
}
const bool kAddRecords = vorka::testing::registerChildMain("add-records", addRecordsChild);

constexpr std::chrono::seconds kChildTimeout{120};

// A second process running addRecords(path, table, count, perCommit).
vorka::testing::ChildProcess startAdding(const std::string& path, std::uint32_t table, std::uint32_t count,
                                         std::uint32_t perCommit) {
  return vorka::testing::ChildProcess(vorka::testing::childCommand(
      "add-records", {path, std::to_string(table), std::to_string(count), std::to_string(perCommit)}));
}

// Its exit status, -1 when it did not exit by itself in time.
int exitCode(vorka::testing::ChildProcess& child) {
  const vorka::testing::Finished finished = child.finish(kChildTimeout);
  return finished.exited ? finished.status : -1;
}

TEST(SharedLocks, TwoWritingProcessesLoseNothing) {
  testing::TempDir dir;
  const std::string path = dir.file("SHARED.TPS");
  ASSERT_EQ(addRecords(path, 1, 5, 5), 0);
  vorka::testing::ChildProcess child = startAdding(path, 2, 150, 1);
  ASSERT_TRUE(child.started());
  EXPECT_EQ(addRecords(path, 3, 150, 1), 0);
  EXPECT_EQ(exitCode(child), 0);

  auto file = openShared(path);
  ASSERT_TRUE(file);
  Pager pager(*file, false);
  ASSERT_EQ(pager.open(), kOk);
  int rc = 0;
  EXPECT_EQ(countRecords(pager, &rc), 305u);
  EXPECT_EQ(rc, kOk);
  for (std::uint32_t table : {2u, 3u}) {
    for (std::uint32_t n = 1; n <= 150; ++n) {
      std::optional<Record> found;
      ASSERT_EQ(pager.find(dataKey(table, n), &found), kOk);
      ASSERT_EQ(found, dataRecord(table, n)) << table << "/" << n;
    }
  }
}

TEST(SharedLocks, AReaderSeesOnlyWholeCommits) {
  testing::TempDir dir;
  const std::string path = dir.file("SHARED.TPS");
  ASSERT_EQ(addRecords(path, 1, 10, 10), 0);
  vorka::testing::ChildProcess child = startAdding(path, 2, 600, 20);
  ASSERT_TRUE(child.started());
  auto file = openShared(path);
  ASSERT_TRUE(file);
  Pager reader(*file, true, Pager::Locking::kShared);
  ASSERT_EQ(reader.open(), kOk);
  std::size_t reads = 0;
  std::size_t last = 0;
  while (child.running()) {
    ASSERT_EQ(reader.beginAccess(), kOk);
    int rc = 0;
    const std::size_t count = countRecords(reader, &rc);
    reader.endAccess();
    ASSERT_EQ(rc, kOk) << "status " << reader.corruptionStatus();
    ASSERT_EQ(count % 20, 10u) << "a commit seen half done";
    ASSERT_GE(count, last);
    last = count;
    ++reads;
  }
  EXPECT_EQ(exitCode(child), 0);
  ASSERT_EQ(reader.beginAccess(), kOk);
  int rc = 0;
  EXPECT_EQ(countRecords(reader, &rc), 610u) << "the header is read again: the last commit is seen";
  reader.endAccess();
  EXPECT_GT(reads, 0u);
}

// CLOSE cuts the file at its end of data. In shared mode that is the end on disk: another opener
// may have committed since this one's last access, and a cut at this opener's own, older end of
// data would cut that commit's pages away.
TEST(SharedLocks, ACutAfterAnotherOpenerCommittedKeepsItsPages) {
  testing::TempDir dir;
  const std::string path = dir.file("SHARED.TPS");
  auto file = openShared(path);
  ASSERT_NE(file, nullptr);
  Pager pager(*file, true, Pager::Locking::kShared);
  ASSERT_EQ(pager.open(), kOk);
  ASSERT_EQ(pager.beginAccess(), kOk);
  ASSERT_EQ(pager.enterWriteState(), kOk);
  for (std::uint32_t n = 1; n <= 10; ++n) ASSERT_EQ(pager.insertRecord(dataRecord(1, n)), kOk);
  ASSERT_EQ(pager.commit(), kOk);
  pager.endAccess();
  ASSERT_EQ(addRecords(path, 2, 400, 400), 0);  // the other opener's commit grows the file

  ASSERT_EQ(pager.cut(), kOk);
  auto again = openShared(path);
  ASSERT_NE(again, nullptr);
  Pager reader(*again, false);
  ASSERT_EQ(reader.open(), kOk);
  int rc = kOk;
  EXPECT_EQ(countRecords(reader, &rc), 410u);
  EXPECT_EQ(rc, kOk) << "status " << reader.corruptionStatus();
}

}  // namespace
}  // namespace vorka::tps
