// The fault injector: failing and short writes, failing forces, and crashes at every call.
#include "platform/fault_injecting_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/memory_file_system.h"
#include "tests/support/temp_dir.h"

namespace vorka::platform {
namespace {

using namespace std::string_view_literals;

// Runs file operations through a FaultInjectingFileSystem wrapped around a MemoryFileSystem, then
// checks both the codes the caller gets and the bytes that reached the memory underneath. Faults
// are armed ahead of the call they hit, by a number starting at 1: fail and shortWrite count
// within one kind of call, crashAt counts across kinds. Files and folders needed beforehand are
// made directly in the memory system, so they don't disturb those counts. Results are mostly read
// from the memory system too, since a crashed injector refuses even reads.
constexpr OpenMode kCreate{Access::kReadWrite, Sharing::kDenyWrite, Disposition::kCreateOrTruncate};

std::string contentOf(FileSystem& fs, const std::string& path) {
  std::string bytes;
  EXPECT_EQ(testing::readFile(fs, path, &bytes), kOk) << path;
  return bytes;
}

TEST(FaultInjectingFileSystem, FailsChosenWritesAndSyncs) {
  // One fault and its outcome. When persistent is false only call n fails; when true, call n and
  // those after it fail.
  struct Case {
    Call call;
    std::uint64_t n;
    bool persistent;
    std::vector<int> results;  // of three writes, or of three syncs
    std::string_view content;  // after the three writes of 'a', 'b', 'c' at offsets 0, 1, 2
  };
  // Contents with a zero byte need the sv suffix, since a plain literal would end at the zero.
  // With write 2 failing once, 'a' lands at 0 and 'c' at 2, and the skipped offset 1 reads back as
  // zero.
  const Case cases[] = {
      {Call::kWrite, 2, false, {kOk, kDiskFull, kOk}, "a\0c"sv},
      {Call::kWrite, 2, true, {kOk, kDiskFull, kDiskFull}, "a"},
      {Call::kWrite, 1, false, {kDiskFull, kOk, kOk}, "\0bc"sv},
      {Call::kSync, 3, false, {kOk, kOk, kInputOutputError}, "abc"},
      {Call::kSync, 1, true, {kInputOutputError, kInputOutputError, kInputOutputError}, "abc"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    FaultInjectingFileSystem fs(memory);
    int code = c.call == Call::kWrite ? kDiskFull : kInputOutputError;
    fs.fail(c.call, c.n, code, c.persistent);
    std::unique_ptr<File> file;
    ASSERT_EQ(fs.open("/f", kCreate, &file), kOk);
    std::vector<int> results;
    for (int i = 0; i < 3; ++i) {
      std::size_t done = 0;
      char byte = static_cast<char>('a' + i);
      int result = file->write(static_cast<std::uint64_t>(i), &byte, 1, &done);
      // A failed write must report zero bytes done, not leave the count unset or partial.
      EXPECT_EQ(done, result == kOk ? 1u : 0u);
      if (c.call == Call::kWrite) results.push_back(result);
    }
    // The second condition ends the loop at once in the write cases, so sync runs only where its
    // results are compared.
    for (int i = 0; i < 3 && c.call == Call::kSync; ++i) results.push_back(file->sync());
    EXPECT_EQ(results, c.results) << "n " << c.n;
    file.reset();
    EXPECT_EQ(contentOf(memory, "/f"), std::string(c.content)) << "n " << c.n;
    // Failed calls count as well: three were made of this kind, whatever they returned. The writes
    // made in the sync cases don't add to the sync count.
    EXPECT_EQ(fs.count(c.call), 3u);
  }
}

TEST(FaultInjectingFileSystem, ShortWriteStoresFewerBytes) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem fs(memory);
  // The second write stores 3 bytes at most and the others are untouched.
  fs.shortWrite(2, 3);
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.open("/f", kCreate, &file), kOk);
  std::size_t done = 0;
  ASSERT_EQ(file->write(0, "12345", 5, &done), kOk);
  EXPECT_EQ(done, 5u);
  // A short write still returns kOk, so only the done count tells the caller that "DE" was not
  // stored.
  ASSERT_EQ(file->write(5, "ABCDE", 5, &done), kOk);
  EXPECT_EQ(done, 3u);
  // Offset 8 is 5 + 3, the end of what was really stored, so the file continues without a gap.
  ASSERT_EQ(file->write(8, "xy", 2, &done), kOk);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(contentOf(memory, "/f"), "12345ABCxy");
}

TEST(FaultInjectingFileSystem, OtherCallsCanFailToo) {
  MemoryFileSystem memory;
  ASSERT_EQ(testing::writeFile(memory, "/a", "a"), kOk);
  FaultInjectingFileSystem fs(memory);
  // Each kind of call has its own counter, so three faults numbered 1 can be armed together and
  // each hits the first call of its kind.
  fs.fail(Call::kRename, 1, kAccessDenied);
  fs.fail(Call::kRemove, 1, kAccessDenied);
  fs.fail(Call::kCreate, 1, kDiskFull);
  std::unique_ptr<File> file;
  EXPECT_EQ(fs.rename("/a", "/b"), kAccessDenied);
  EXPECT_EQ(fs.remove("/a"), kAccessDenied);
  EXPECT_EQ(fs.open("/new", kCreate, &file), kDiskFull);
  // The refused create must not leave an empty file behind in the memory system.
  EXPECT_FALSE(memory.exists("/new"));
  EXPECT_EQ(fs.open("/a", OpenMode{Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting}, &file),
            kOk);
  EXPECT_EQ(fs.total(), 3u);  // opening an existing file changes nothing and is not counted
  // The fault was armed without the persistent flag and is used up, so the same rename now goes
  // through.
  EXPECT_EQ(fs.rename("/a", "/b"), kOk);
  EXPECT_TRUE(memory.exists("/b"));
}

TEST(FaultInjectingFileSystem, AWriteProtectedFolderRefusesEveryChangeInsideIt) {
  MemoryFileSystem memory;
  ASSERT_EQ(memory.createDirectory("/ro"), kOk);
  ASSERT_EQ(memory.createDirectory("/rw"), kOk);
  ASSERT_EQ(testing::writeFile(memory, "/ro/a", "a"), kOk);
  ASSERT_EQ(testing::writeFile(memory, "/rw/a", "a"), kOk);
  FaultInjectingFileSystem fs(memory);
  fs.writeProtect("/ro");
  const OpenMode readWrite{Access::kReadWrite, Sharing::kDenyWrite, Disposition::kOpenExisting};
  const OpenMode read{Access::kRead, Sharing::kDenyWrite, Disposition::kOpenExisting};
  std::unique_ptr<File> file;
  EXPECT_EQ(fs.open("/ro/a", readWrite, &file), kAccessDenied);
  EXPECT_EQ(fs.open("/ro/new", kCreate, &file), kAccessDenied);
  EXPECT_EQ(fs.remove("/ro/a"), kAccessDenied);
  // A rename changes the folder at both ends, so it is refused whether the protected folder is the
  // target, as here, or the source, as in the next call.
  EXPECT_EQ(fs.rename("/rw/a", "/ro/b"), kAccessDenied);
  EXPECT_EQ(fs.rename("/ro/a", "/rw/b"), kAccessDenied);
  EXPECT_EQ(contentOf(fs, "/ro/a"), "a");  // read as usual
  EXPECT_EQ(fs.open("/ro/a", read, &file), kOk);
  file.reset();
  EXPECT_FALSE(memory.exists("/ro/new"));
  // Refused calls are not counted, unlike calls failed by an armed fault, and neither are plain
  // reads. Write protection therefore doesn't shift the numbers that fail and crashAt use.
  EXPECT_EQ(fs.total(), 0u);
  // A folder whose name only begins like the protected one is not protected.
  EXPECT_EQ(fs.open("/rop", kCreate, &file), kOk);
  EXPECT_EQ(fs.open("/rw/a", readWrite, &file), kOk);
}

// An operation with a known call sequence: 1 create, 2 write "A", 3 sync, 4 write "B", 5 sync,
// 6 write "C", 7 rename, 8 directory sync.
int writeThreeAndPublish(FileSystem& fs) {
  // Each step returns on the first error, so a crash at call k comes back to the caller as that
  // call's code and no later step runs.
  std::unique_ptr<File> file;
  if (int code = fs.open("/d/tmp", kCreate, &file); code != kOk) return code;
  std::size_t done = 0;
  const char* letters = "ABC";
  for (int i = 0; i < 3; ++i) {
    if (int code = file->write(static_cast<std::uint64_t>(i), letters + i, 1, &done); code != kOk)
      return code;
    // The third byte is deliberately left unforced, so that the states after calls 6 and 7 differ
    // between a stopped process ("ABC") and a power cut ("AB").
    if (i < 2) {
      if (int code = file->sync(); code != kOk) return code;
    }
  }
  // Closing the file is not a counted call, so the rename stays number 7.
  file.reset();
  if (int code = fs.rename("/d/tmp", "/d/final"); code != kOk) return code;
  return fs.syncDirectory("/d");
}

TEST(FaultInjectingFileSystem, CrashAtEveryCall) {
  // A run without faults measures how many calls there are to crash at.
  std::uint64_t calls = 0;
  {
    MemoryFileSystem memory;
    ASSERT_EQ(memory.createDirectory("/d"), kOk);
    FaultInjectingFileSystem counter(memory);
    ASSERT_EQ(writeThreeAndPublish(counter), kOk);
    calls = counter.total();
  }
  // Guards the table below, which has one row for each call. If the sequence changes, the table
  // must change too, or k - 1 would index the wrong row or run past the end.
  ASSERT_EQ(calls, 8u);
  // The crashing call itself has no effect. At k = 5, "AB" is written but the second sync never
  // happens, so a stopped process leaves "AB" and a power cut leaves "A".
  struct Expected {
    std::string_view stopped;  // what /d/tmp holds when the process stops dead
    std::string_view powered;  // what survives a power cut after that (the name becomes durable by sync)
  };
  // Index k - 1: crash at call k.
  const Expected expected[] = {
      {"<none>", "<none>"}, {"", "<none>"}, {"A", "<none>"}, {"A", "A"},
      {"AB", "A"},          {"AB", "AB"},   {"ABC", "AB"},   {"final", "AB"},
  };
  for (std::uint64_t k = 1; k <= calls; ++k) {
    // Without this option only a directory sync makes a name durable. That is call 8, which never
    // completes here, so no row could expect a file after the power cut.
    MemoryFileSystem memory(MemoryFileSystem::Options{.sync_makes_name_durable = true});
    ASSERT_EQ(memory.createDirectory("/d"), kOk);
    FaultInjectingFileSystem fs(memory);
    SCOPED_TRACE("crash at call " + std::to_string(k));
    fs.crashAt(k);
    EXPECT_EQ(writeThreeAndPublish(fs), kInputOutputError) << k;
    EXPECT_TRUE(fs.crashed());
    // The crashing call is the last one counted.
    EXPECT_EQ(fs.total(), k);
    // After the crash nothing reaches the target any more.
    std::unique_ptr<File> file;
    EXPECT_EQ(
        fs.open("/d/tmp", OpenMode{Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting}, &file),
        kInputOutputError);
    // exists has no error code to return, so a crashed system answers false, even for a folder
    // that is still there underneath.
    EXPECT_FALSE(fs.exists("/d"));

    const Expected& e = expected[k - 1];
    if (e.stopped == "<none>") {
      EXPECT_FALSE(memory.exists("/d/tmp")) << k;
    } else if (e.stopped == "final") {
      EXPECT_EQ(contentOf(memory, "/d/final"), "ABC") << k;
    } else {
      EXPECT_EQ(contentOf(memory, "/d/tmp"), e.stopped) << k;
    }
    // The cut is applied to the memory system itself, on top of the state the crash left.
    memory.powerCut();
    if (e.powered == "<none>") {
      EXPECT_FALSE(memory.exists("/d/tmp")) << k;
    } else {
      EXPECT_EQ(contentOf(memory, "/d/tmp"), e.powered) << k;
    }
    // The new name would need the directory sync to last. Even at k = 8, where the rename did
    // happen, the cut brings back /d/tmp.
    EXPECT_FALSE(memory.exists("/d/final")) << k;
  }
}

TEST(FaultInjectingFileSystem, CrashedFilesRefuseEveryCall) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem fs(memory);
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.open("/f", kCreate, &file), kOk);
  // The create was call 1, so this arms call 2, whichever kind of call comes next.
  fs.crashAt(fs.total() + 1);
  std::size_t done = 0;
  EXPECT_EQ(file->truncate(0), kInputOutputError);  // the crashing call
  char c = 0;
  std::uint64_t length = 0;
  EXPECT_EQ(file->read(0, &c, 1, &done), kInputOutputError);
  EXPECT_EQ(file->length(&length), kInputOutputError);
  EXPECT_EQ(file->lock(std::uint64_t{1} << 31, 1), kInputOutputError);
  EXPECT_EQ(file->write(0, "x", 1, &done), kInputOutputError);
  // Calls refused after the crash are not counted: the create and the truncate make 2.
  EXPECT_EQ(fs.total(), 2u);
  // Clears the crash and the counters. The file opened before the crash works again, and its next
  // write is call 1.
  fs.reset();
  EXPECT_EQ(file->write(0, "x", 1, &done), kOk);
  EXPECT_EQ(fs.total(), 1u);
}

}  // namespace
}  // namespace vorka::platform
