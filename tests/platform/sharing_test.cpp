// Share modes and byte-range locks of the operating system's files, between two opens of one
// process and between two processes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/child_mode.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace vorka::platform {
namespace {

constexpr Access R = Access::kRead;
constexpr Access W = Access::kWrite;
constexpr Access RW = Access::kReadWrite;
constexpr Sharing kNone = Sharing::kDenyNone;
constexpr Sharing kWrite = Sharing::kDenyWrite;
constexpr Sharing kRead = Sharing::kDenyRead;
constexpr Sharing kAll = Sharing::kDenyAll;

struct SharingCase {
  Access first_access;
  Sharing first_sharing;
  Access second_access;
  Sharing second_sharing;
  int expected;  // the result of the second open while the first is held
};

// Written from the share-mode rules: an open is refused when it wants what a held open denies,
// or denies what a held open has.
const SharingCase kSharingCases[] = {
    {RW, kWrite, R, kNone, kOk},              // the program's own mode: others may still read
    {RW, kWrite, RW, kWrite, kAccessDenied},  // two copies of the program
    {RW, kWrite, W, kNone, kAccessDenied},
    {RW, kWrite, R, kWrite, kAccessDenied},  // denies the write access the first has
    {R, kWrite, R, kWrite, kOk},
    {R, kNone, RW, kWrite, kOk},
    {W, kNone, RW, kWrite, kAccessDenied},
    {RW, kNone, RW, kNone, kOk},
    {RW, kAll, R, kNone, kAccessDenied},
    {R, kNone, R, kAll, kAccessDenied},
    {R, kRead, W, kNone, kOk},
    {R, kRead, R, kNone, kAccessDenied},
    {W, kNone, W, kRead, kOk},
    {R, kNone, W, kRead, kAccessDenied},
    {W, kWrite, R, kRead, kOk},
    {W, kRead, R, kWrite, kAccessDenied},
};

OpenMode openMode(Access access, Sharing sharing) {
  return OpenMode{access, sharing, Disposition::kOpenOrCreate};
}

std::string describe(const SharingCase& c, std::size_t index) {
  return "case " + std::to_string(index) + " (first " + std::to_string(static_cast<int>(c.first_access)) +
         "/" + std::to_string(static_cast<int>(c.first_sharing)) + ", second " +
         std::to_string(static_cast<int>(c.second_access)) + "/" +
         std::to_string(static_cast<int>(c.second_sharing)) + ")";
}

// The file of case `index` in `dir`, for this process and the child alike.
std::string caseFileIn(const std::string& dir, std::size_t index) {
  return dir + "/share" + std::to_string(index);
}

class SharingTest : public ::testing::Test {
 protected:
  std::string caseFile(std::size_t index) const { return caseFileIn(dir_.path(), index); }

  FileSystem& fs_ = systemFileSystem();
  testing::TempDir dir_;
};

// The rules that hold within one process, for the system's files and the in-memory ones alike.
class SharingWithinProcessTest : public ::testing::TestWithParam<bool> {
 protected:
  bool inMemory() const { return GetParam(); }
  FileSystem& fs() { return inMemory() ? static_cast<FileSystem&>(memory_) : systemFileSystem(); }
  std::string file(const std::string& name) const { return inMemory() ? "/" + name : dir_.file(name); }
  std::string caseFile(std::size_t index) const { return file("share" + std::to_string(index)); }

  MemoryFileSystem memory_;
  testing::TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(SystemAndMemory, SharingWithinProcessTest, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "Memory" : "System"; });

TEST_P(SharingWithinProcessTest, TwoOpens) {
  FileSystem& fs_ = fs();
  for (std::size_t i = 0; i < std::size(kSharingCases); ++i) {
    const SharingCase& c = kSharingCases[i];
    std::unique_ptr<File> first;
    std::unique_ptr<File> second;
    ASSERT_EQ(fs_.open(caseFile(i), openMode(c.first_access, c.first_sharing), &first), kOk);
    EXPECT_EQ(fs_.open(caseFile(i), openMode(c.second_access, c.second_sharing), &second), c.expected)
        << describe(c, i);
    second.reset();
    first.reset();  // closing the first frees the file
    EXPECT_EQ(fs_.open(caseFile(i), openMode(c.second_access, c.second_sharing), &second), kOk)
        << describe(c, i);
  }
}

TEST_P(SharingWithinProcessTest, RefusalDependsOnNoOtherOpen) {
  // A reader that comes and goes must not take the first open's share mode with it.
  FileSystem& fs_ = fs();
  std::string path = file("f");
  ASSERT_EQ(testing::writeFile(fs_, path, "content"), kOk);
  std::unique_ptr<File> holder;
  ASSERT_EQ(fs_.open(path, openMode(RW, kWrite), &holder), kOk);
  for (int round = 0; round < 3; ++round) {
    std::unique_ptr<File> reader;
    ASSERT_EQ(fs_.open(path, openMode(R, kNone), &reader), kOk);
  }
  std::unique_ptr<File> writer;
  EXPECT_EQ(fs_.open(path, OpenMode{RW, kWrite, Disposition::kCreateOrTruncate}, &writer), kAccessDenied);
  EXPECT_EQ(fs_.open(path, OpenMode{R, kNone, Disposition::kCreateOrTruncate}, &writer), kAccessDenied);
  holder.reset();
  std::string content;
  ASSERT_EQ(testing::readFile(fs_, path, &content), kOk);
  EXPECT_EQ(content, "content");  // a refused truncating open empties nothing
}

constexpr std::chrono::seconds kChildTimeout{60};

// Starts this program again running the child function `name` with `args`; runs `parent` once the
// child has told that it holds what it opened ("y"), and ends the child afterwards.
template <typename Parent>
void whileChildHolds(const std::string& name, const std::vector<std::string>& args, Parent parent) {
  testing::ChildProcess child(testing::childCommand(name, args));
  ASSERT_TRUE(child.started());
  std::string told;
  ASSERT_TRUE(child.receive(&told, kChildTimeout)) << "the child process did not answer";
  EXPECT_EQ(told, "y") << "the child process could not set up its opens";
  parent();
  const testing::Finished finished = child.finish(kChildTimeout);
  EXPECT_TRUE(finished.exited && finished.status == 0) << finished.status;
}

// Child: holds the first open of every case in the directory args[0] until the parent lets go.
int holdFirstOpens(const std::vector<std::string>& args) {
  std::vector<std::unique_ptr<File>> held;
  bool opened = true;
  for (std::size_t i = 0; i < std::size(kSharingCases) && opened; ++i) {
    const SharingCase& c = kSharingCases[i];
    std::unique_ptr<File> first;
    opened = systemFileSystem().open(caseFileIn(args.at(0), i), openMode(c.first_access, c.first_sharing),
                                     &first) == kOk;
    held.push_back(std::move(first));
  }
  testing::tellParent(opened ? "y" : "n");
  testing::waitForParent();
  return 0;
}
const bool kHoldFirstOpens = testing::registerChildMain("hold-first-opens", holdFirstOpens);

TEST_F(SharingTest, TwoProcesses) {
  whileChildHolds("hold-first-opens", {dir_.path()}, [&] {
    for (std::size_t i = 0; i < std::size(kSharingCases); ++i) {
      const SharingCase& c = kSharingCases[i];
      std::unique_ptr<File> second;
      EXPECT_EQ(fs_.open(caseFile(i), openMode(c.second_access, c.second_sharing), &second), c.expected)
          << describe(c, i);
    }
  });
  // The child is gone and its opens with it.
  for (std::size_t i = 0; i < std::size(kSharingCases); ++i) {
    std::unique_ptr<File> file;
    EXPECT_EQ(fs_.open(caseFile(i), openMode(RW, kAll), &file), kOk) << i;
  }
}

constexpr std::uint64_t kLockBase = std::uint64_t{1} << 31;

// Opens the file at `path` denying write, over and over. A holder takes an exclusive lock at once
// and keeps it until just before it closes, so two holders at one time would find the lock taken.
// Returns how often that happened.
int racingOpens(const std::string& path) {
  constexpr int kRounds = 2000;
  int overlaps = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<File> file;
    if (systemFileSystem().open(path, openMode(RW, kWrite), &file) != kOk) continue;
    if (file->lock(kLockBase + 7, 1) != kOk) ++overlaps;
    (void)file->unlock(kLockBase + 7, 1);
  }
  return overlaps;
}

// Child: tells that it starts, runs racingOpens on args[0] and tells the overlaps it found.
int raceOpens(const std::vector<std::string>& args) {
  testing::tellParent("start");
  testing::tellParent(std::to_string(racingOpens(args.at(0))));
  return 0;
}
const bool kRaceOpens = testing::registerChildMain("race-opens", raceOpens);

TEST_F(SharingTest, RacingOpensOfTwoProcessesNeverBothWin) {
  const std::string path = dir_.file("race");
  testing::ChildProcess child(testing::childCommand("race-opens", {path}));
  ASSERT_TRUE(child.started());
  std::string told;
  ASSERT_TRUE(child.receive(&told, kChildTimeout));
  ASSERT_EQ(told, "start");
  EXPECT_EQ(racingOpens(path), 0);
  ASSERT_TRUE(child.receive(&told, kChildTimeout)) << "the child did not end its rounds";
  EXPECT_EQ(told, "0") << "overlaps the child found";
  const testing::Finished finished = child.finish(kChildTimeout);
  EXPECT_TRUE(finished.exited && finished.status == 0) << finished.status;
}

TEST_P(SharingWithinProcessTest, ByteRangeLocks) {
  FileSystem& fs_ = fs();
  std::string path = file("locks");
  std::unique_ptr<File> a;
  std::unique_ptr<File> b;
  ASSERT_EQ(fs_.open(path, openMode(RW, kNone), &a), kOk);
  ASSERT_EQ(fs_.open(path, openMode(RW, kNone), &b), kOk);
  struct Case {
    std::uint64_t held_offset, held_length, offset, length;
    int expected;
  };
  const Case cases[] = {
      {kLockBase + 1023, 1, kLockBase + 1023, 1, kAccessDenied},  // the writer byte
      {kLockBase + 5, 1, kLockBase + 6, 1, kOk},                  // another reader slot
      {kLockBase + 5, 1, kLockBase + 0, 1023, kAccessDenied},     // the commit lock waits for readers
      {kLockBase + 0, 1023, kLockBase + 1022, 1, kAccessDenied},
      {kLockBase + 0, 1023, kLockBase + 1023, 1, kOk},
      {kLockBase + 1025 + 0xFFFFFFFFull, 1, kLockBase + 1025 + 0xFFFFFFFFull, 1, kAccessDenied},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(a->lock(c.held_offset, c.held_length), kOk);
    EXPECT_EQ(b->lock(c.offset, c.length), c.expected) << c.offset - kLockBase;
    if (c.expected == kOk) {
      ASSERT_EQ(b->unlock(c.offset, c.length), kOk);
    }
    ASSERT_EQ(a->unlock(c.held_offset, c.held_length), kOk);
    EXPECT_EQ(b->lock(c.offset, c.length), kOk) << "released: " << c.offset - kLockBase;
    ASSERT_EQ(b->unlock(c.offset, c.length), kOk);
  }
  // Locks leave the data alone.
  std::uint64_t length = 1;
  ASSERT_EQ(a->length(&length), kOk);
  EXPECT_EQ(length, 0u);
  // Unlocking the middle of a held range keeps both ends; a File may lock what it holds again.
  ASSERT_EQ(a->lock(kLockBase, 10), kOk);
  EXPECT_EQ(a->lock(kLockBase + 2, 4), kOk);
  ASSERT_EQ(a->unlock(kLockBase + 3, 2), kOk);
  EXPECT_EQ(b->lock(kLockBase + 3, 2), kOk);
  EXPECT_EQ(b->lock(kLockBase + 2, 1), kAccessDenied);
  EXPECT_EQ(b->lock(kLockBase + 5, 1), kAccessDenied);
  ASSERT_EQ(b->unlock(kLockBase + 3, 2), kOk);
  ASSERT_EQ(a->unlock(kLockBase, 10), kOk);
  // Closing an open releases its locks.
  ASSERT_EQ(a->lock(kLockBase, 1), kOk);
  a.reset();
  EXPECT_EQ(b->lock(kLockBase, 1), kOk);
}

// Child: holds the writer byte of the file at args[0] until the parent lets go.
int holdWriterByte(const std::vector<std::string>& args) {
  std::unique_ptr<File> file;
  const bool held = systemFileSystem().open(args.at(0), openMode(RW, kNone), &file) == kOk &&
                    file->lock(kLockBase + 1023, 1) == kOk;
  testing::tellParent(held ? "y" : "n");
  testing::waitForParent();
  return 0;
}
const bool kHoldWriterByte = testing::registerChildMain("hold-writer-byte", holdWriterByte);

TEST_F(SharingTest, ByteRangeLocksBetweenProcesses) {
  const std::string path = dir_.file("locks");
  whileChildHolds("hold-writer-byte", {path}, [&] {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs_.open(path, openMode(RW, kNone), &file), kOk);
    EXPECT_EQ(file->lock(kLockBase + 1023, 1), kAccessDenied);
    EXPECT_EQ(file->lock(kLockBase + 1022, 1), kOk);
  });
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.open(path, openMode(RW, kNone), &file), kOk);
  EXPECT_EQ(file->lock(kLockBase + 1023, 1), kOk);
}

}  // namespace
}  // namespace vorka::platform
