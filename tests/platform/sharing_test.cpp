// Share modes and byte-range locks of the operating system's files, between two opens of one
// process and between two processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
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

class SharingTest : public ::testing::Test {
 protected:
  std::string caseFile(std::size_t index) const { return dir_.file("share" + std::to_string(index)); }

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

// Runs `child` in a forked process that reports readiness through a pipe and then waits until
// the parent closes its end; `parent` runs while the child holds what it opened.
template <typename Child, typename Parent>
void withChildProcess(Child child, Parent parent) {
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    char status = child() ? 'y' : 'n';
    (void)!::write(ready[1], &status, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char status = 0;
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  EXPECT_EQ(status, 'y') << "the child process could not set up its opens";
  parent();
  ::close(release[1]);
  ::close(ready[0]);
  int exit_status = 0;
  ASSERT_EQ(::waitpid(pid, &exit_status, 0), pid);
}

TEST_F(SharingTest, TwoProcesses) {
  std::vector<std::unique_ptr<File>> held;
  withChildProcess(
      [&] {
        for (std::size_t i = 0; i < std::size(kSharingCases); ++i) {
          const SharingCase& c = kSharingCases[i];
          std::unique_ptr<File> first;
          if (fs_.open(caseFile(i), openMode(c.first_access, c.first_sharing), &first) != kOk) return false;
          held.push_back(std::move(first));
        }
        return true;
      },
      [&] {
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

TEST_F(SharingTest, RacingOpensOfTwoProcessesNeverBothWin) {
  // Both processes open the file denying write, over and over. A holder takes an exclusive lock
  // at once and keeps it until just before it closes, so two holders at one time would find the
  // lock taken.
  std::string path = dir_.file("race");
  constexpr int kRounds = 2000;
  auto run = [&] {
    int overlaps = 0;
    for (int round = 0; round < kRounds; ++round) {
      std::unique_ptr<File> file;
      if (fs_.open(path, openMode(RW, kWrite), &file) != kOk) continue;
      if (file->lock(kLockBase + 7, 1) != kOk) ++overlaps;
      (void)file->unlock(kLockBase + 7, 1);
    }
    return overlaps;
  };
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipe_ends[0]);
    int overlaps = run();
    (void)!::write(pipe_ends[1], &overlaps, sizeof overlaps);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  int parent_overlaps = run();
  int child_overlaps = -1;
  EXPECT_EQ(::read(pipe_ends[0], &child_overlaps, sizeof child_overlaps),
            static_cast<ssize_t>(sizeof child_overlaps));
  ::close(pipe_ends[0]);
  int exit_status = 0;
  ASSERT_EQ(::waitpid(pid, &exit_status, 0), pid);
  EXPECT_EQ(parent_overlaps, 0);
  EXPECT_EQ(child_overlaps, 0);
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

TEST_F(SharingTest, ByteRangeLocksBetweenProcesses) {
  std::string path = dir_.file("locks");
  std::unique_ptr<File> child_file;
  withChildProcess(
      [&] {
        return fs_.open(path, openMode(RW, kNone), &child_file) == kOk &&
               child_file->lock(kLockBase + 1023, 1) == kOk;
      },
      [&] {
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
