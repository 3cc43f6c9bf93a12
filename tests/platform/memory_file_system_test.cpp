// The in-memory file system: its names and directories, and what a power cut keeps.
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/whole_file.h"
#include "tests/support/temp_dir.h"

namespace vorka::platform {
namespace {

using testing::readFile;
using testing::writeFile;

// Checks an in-memory file system on its own: path lookup and error codes, reads and writes at
// offsets, and what is left after a simulated power cut. File contents and directory entries
// become durable separately, contents by a sync of the file and names by a sync of the directory,
// unless an option lets the file sync do both. The power cut tests force some changes, leave
// others unforced, call powerCut and read the files again. A garbled cut may also keep, drop or
// spoil each unforced block.
constexpr OpenMode kReadWrite{Access::kReadWrite, Sharing::kDenyNone, Disposition::kOpenOrCreate};

std::string contentOf(MemoryFileSystem& fs, const std::string& path) {
  std::string bytes;
  EXPECT_EQ(readFile(fs, path, &bytes), kOk) << path;
  return bytes;
}

// Opens `path`, writes `bytes` at `offset` and, when asked, forces the file.
void put(MemoryFileSystem& fs, const std::string& path, std::uint64_t offset, std::string_view bytes,
         bool sync) {
  // The open mode keeps existing content, so put can patch part of a file. An ASSERT that fails
  // here leaves only this helper, and the calling test goes on. Closing the file without sync
  // leaves its bytes unforced.
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.open(path, kReadWrite, &file), kOk);
  std::size_t done = 0;
  ASSERT_EQ(file->write(offset, bytes.data(), bytes.size(), &done), kOk);
  ASSERT_EQ(done, bytes.size());
  if (sync) {
    ASSERT_EQ(file->sync(), kOk);
  }
}

TEST(MemoryFileSystem, NamesAndDirectories) {
  MemoryFileSystem fs;
  // Only the inner folder is asked for; the missing parent /q is made along with it, as the next
  // call relies on.
  ASSERT_EQ(fs.createDirectory("/q/id1"), kOk);
  ASSERT_EQ(fs.setCurrentDirectory("/q"), kOk);
  ASSERT_EQ(writeFile(fs, "id1/A.CFG", "a"), kOk);
  EXPECT_TRUE(fs.exists("/q/id1/A.CFG"));
  // Relative paths start at the current directory, and "." and ".." are resolved before the
  // lookup.
  EXPECT_TRUE(fs.exists("./id1/../id1/A.CFG"));
  EXPECT_TRUE(fs.isDirectory("id1"));
  EXPECT_FALSE(fs.isDirectory("id1/A.CFG"));

  std::unique_ptr<File> file;
  struct Case {
    std::string path;
    Disposition disposition;
    int code;
  };
  // A missing last name gives kFileNotFound, while a missing parent, or a file used as a folder,
  // gives kPathNotFound. A trailing slash asks for a folder, so "id1/A.CFG/" fails although the
  // file exists. Opening a folder as a file gives kAccessDenied.
  const Case cases[] = {
      {"id1/MISSING", Disposition::kOpenExisting, kFileNotFound},
      {"nodir/NEW", Disposition::kOpenOrCreate, kPathNotFound},
      {"id1/A.CFG/x", Disposition::kOpenOrCreate, kPathNotFound},
      {"id1", Disposition::kOpenOrCreate, kAccessDenied},
      {"id1/A.CFG/", Disposition::kOpenExisting, kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs.open(c.path, OpenMode{Access::kReadWrite, Sharing::kDenyNone, c.disposition}, &file), c.code)
        << c.path;
  }
  EXPECT_EQ(fs.createDirectory("id1/A.CFG/sub"), kPathNotFound);
  EXPECT_EQ(fs.setCurrentDirectory("nodir"), kPathNotFound);
  EXPECT_EQ(fs.remove("id1/MISSING"), kFileNotFound);
  EXPECT_EQ(fs.remove("nodir/MISSING"), kPathNotFound);
  // remove is for files only and refuses a folder, even one it can find.
  EXPECT_EQ(fs.remove("id1"), kAccessDenied);

  ASSERT_EQ(writeFile(fs, "B.CFG", "b"), kOk);
  EXPECT_EQ(fs.rename("id1/A.CFG", "B.CFG"), kOk);  // replaces B.CFG
  EXPECT_FALSE(fs.exists("id1/A.CFG"));
  // The content "a" shows that the moved file took the place of the old B.CFG, which held "b".
  EXPECT_EQ(contentOf(fs, "/q/B.CFG"), "a");
  EXPECT_EQ(fs.rename("B.CFG", "nodir/B.CFG"), kPathNotFound);
  EXPECT_EQ(fs.rename("id1/A.CFG", "C.CFG"), kFileNotFound);
  EXPECT_EQ(fs.remove("B.CFG"), kOk);
  EXPECT_FALSE(fs.exists("B.CFG"));
}

TEST(MemoryFileSystem, PositionedIoAndTruncate) {
  MemoryFileSystem fs;
  std::unique_ptr<File> file;
  ASSERT_EQ(fs.open("/f", kReadWrite, &file), kOk);
  std::size_t done = 0;
  // Writing at offset 3 of an empty file fills offsets 0 to 2 with zeros, for a length of 6.
  ASSERT_EQ(file->write(3, "xyz", 3, &done), kOk);
  char buffer[8] = {};
  // Asking for 8 bytes from offset 1 yields the 5 that exist. Reaching the end is not an error;
  // done carries the real count.
  ASSERT_EQ(file->read(1, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), std::string("\0\0xyz", 5));
  ASSERT_EQ(file->truncate(4), kOk);
  std::uint64_t length = 0;
  ASSERT_EQ(file->length(&length), kOk);
  EXPECT_EQ(length, 4u);
  // The offset equals the maximum length, so even one more byte would pass the limit. Nothing is
  // stored.
  EXPECT_EQ(file->write(MemoryFileSystem::kMaxFileLength, "x", 1, &done), kDiskFull);
  EXPECT_EQ(done, 0u);
  // Here offset plus size wraps round to 0, so a limit check on the plain sum would let the write
  // through.
  EXPECT_EQ(file->write(UINT64_MAX, "x", 1, &done), kDiskFull);
}

// The whole file, or nothing when it is longer than the caller takes.
TEST(MemoryFileSystem, ReadWholeFileUpToALength) {
  MemoryFileSystem fs;
  put(fs, "/f", 0, std::string_view("ab\0cd", 5), false);
  // Starts non-empty to show that old content is replaced on success and cleared on failure.
  std::string bytes = "old";
  // The limit is inclusive: a file of exactly 5 bytes is accepted, and the zero byte inside it
  // doesn't end it.
  EXPECT_EQ(readWholeFile(fs, "/f", 5, &bytes), kOk);
  EXPECT_EQ(bytes, std::string("ab\0cd", 5));
  // One byte too few gives an error and an empty string, not the first 4 bytes.
  EXPECT_EQ(readWholeFile(fs, "/f", 4, &bytes), kInsufficientMemory);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(readWholeFile(fs, "/none", 5, &bytes), kFileNotFound);
  EXPECT_EQ(bytes, "");
}

TEST(MemoryFileSystem, PowerCutKeepsWhatWasForced) {
  MemoryFileSystem fs;
  ASSERT_EQ(fs.createDirectory("/d"), kOk);
  put(fs, "/d/synced", 0, "old", true);
  put(fs, "/d/gone-after-remove", 0, "kept", true);
  put(fs, "/d/renamed", 0, "moved", true);
  // Makes the three names durable. With the default options, syncing the files forced only their
  // contents.
  ASSERT_EQ(fs.syncDirectory("/d"), kOk);

  put(fs, "/d/synced", 1, "NEW-AND-LONGER", false);   // not forced: lost
  put(fs, "/d/never-named", 0, "data", true);         // content forced, name never: lost
  ASSERT_EQ(fs.remove("/d/gone-after-remove"), kOk);  // not made durable: undone
  ASSERT_EQ(fs.rename("/d/renamed", "/d/new-name"), kOk);
  std::unique_ptr<File> open_before;
  // Denies all sharing and takes a lock, so that the same open and lock can succeed later only if
  // the cut released both.
  ASSERT_EQ(fs.open("/d/synced", OpenMode{Access::kReadWrite, Sharing::kDenyAll, Disposition::kOpenExisting},
                    &open_before),
            kOk);
  // The shift is done in 64 bits; in a 32-bit int, bit 31 is the sign.
  ASSERT_EQ(open_before->lock(std::uint64_t{1} << 31, 1), kOk);

  fs.powerCut();

  EXPECT_EQ(contentOf(fs, "/d/synced"), "old");
  EXPECT_FALSE(fs.exists("/d/never-named"));
  EXPECT_EQ(contentOf(fs, "/d/gone-after-remove"), "kept");
  // The rename was never forced, so the cut undoes both halves: the old name returns with its
  // content and the new one is gone.
  EXPECT_EQ(contentOf(fs, "/d/renamed"), "moved");
  EXPECT_FALSE(fs.exists("/d/new-name"));

  // Files of before the cut are dead, and their share modes and locks went with them.
  std::size_t done = 0;
  char c = 0;
  EXPECT_EQ(open_before->read(0, &c, 1, &done), kInputOutputError);
  EXPECT_EQ(open_before->write(0, "x", 1, &done), kInputOutputError);
  EXPECT_EQ(open_before->sync(), kInputOutputError);
  std::unique_ptr<File> after;
  // open_before still exists at this point, so its deny-all mode must have ended with the cut and
  // not with its closing.
  ASSERT_EQ(fs.open("/d/synced", OpenMode{Access::kReadWrite, Sharing::kDenyAll, Disposition::kOpenExisting},
                    &after),
            kOk);
  EXPECT_EQ(after->lock(std::uint64_t{1} << 31, 1), kOk);
  open_before.reset();
  // This file denies all sharing, so it has to be closed before put opens /d/synced again below.
  after.reset();

  // A name made durable without its content: the file survives empty.
  put(fs, "/d/named", 0, "unsynced", false);
  // Forces the name only. The bytes of /d/named were never synced and are lost in the next cut.
  ASSERT_EQ(fs.syncDirectory("/d"), kOk);
  put(fs, "/d/synced", 0, "cut", true);  // a truncation becomes durable by sync
  std::unique_ptr<File> trunc;
  ASSERT_EQ(fs.open("/d/synced", kReadWrite, &trunc), kOk);
  // Cuts "cut" down to "c". The length is forced by the sync that follows, with no directory sync
  // needed because the name is already durable.
  ASSERT_EQ(trunc->truncate(1), kOk);
  ASSERT_EQ(trunc->sync(), kOk);
  trunc.reset();
  fs.powerCut();
  EXPECT_EQ(contentOf(fs, "/d/named"), "");
  EXPECT_EQ(contentOf(fs, "/d/synced"), "c");
}

TEST(MemoryFileSystem, SyncMakesNamesDurableWhenAsked) {
  // Neither file gets a directory sync, so only the option can explain why /synced survives.
  MemoryFileSystem fs(MemoryFileSystem::Options{.sync_makes_name_durable = true});
  put(fs, "/synced", 0, "data", true);
  put(fs, "/unsynced", 0, "data", false);
  fs.powerCut();
  EXPECT_EQ(contentOf(fs, "/synced"), "data");
  EXPECT_FALSE(fs.exists("/unsynced"));
}

TEST(MemoryFileSystem, GarbledPowerCutChangesOnlyUnforcedBlocks) {
  // Four blocks forced as 'a'; blocks 1 and 3 then rewritten with 'b' and the file grown by a
  // fifth block of 'c', none of it forced.
  const std::string durable(4 * 256, 'a');
  // Indexed by block number. Blocks 0 and 2 are never rewritten, so their sets stay empty.
  std::set<std::string> outcomes_of_block[5];
  std::set<std::size_t> lengths;
  // One cut shows one outcome for each block, so many seeds are needed to see them all.
  for (std::uint64_t seed = 0; seed < 64; ++seed) {
    MemoryFileSystem fs;
    put(fs, "/f", 0, durable, true);
    ASSERT_EQ(fs.syncDirectory("/"), kOk);
    put(fs, "/f", 256, std::string(256, 'b'), false);
    // Covers offsets 768 to 1279: block 3 again and the new block 4.
    put(fs, "/f", 768, std::string(256, 'b') + std::string(256, 'c'), false);
    fs.powerCut(MemoryFileSystem::PowerCut{.garble = true, .seed = seed});

    std::string disk = contentOf(fs, "/f");
    lengths.insert(disk.size());
    // The new length was not forced either, so the file comes back with its old 4 blocks or its
    // new 5.
    ASSERT_TRUE(disk.size() == 1024 || disk.size() == 1280) << disk.size();
    EXPECT_EQ(disk.substr(0, 256), std::string(256, 'a')) << "a block not written since the sync";
    EXPECT_EQ(disk.substr(512, 256), std::string(256, 'a')) << "a block not written since the sync";
    for (std::size_t b : {1, 3, 4}) {
      // With the old length of 1024, block 4 starts at the end of the file and has nothing to
      // classify.
      if (b * 256 >= disk.size()) continue;
      std::string block = disk.substr(b * 256, 256);
      char written = b == 4 ? 'c' : 'b';
      // Block 4 had no durable content, so when its data is dropped but the longer length is kept,
      // it reads as zeros.
      char old = b == 4 ? '\0' : 'a';
      if (block == std::string(256, written)) {
        outcomes_of_block[b].insert("kept");
      } else if (block == std::string(256, old)) {
        outcomes_of_block[b].insert("dropped");
      } else {
        outcomes_of_block[b].insert("garbage");
      }
    }
    // What the cut left is durable now.
    fs.powerCut();
    EXPECT_EQ(contentOf(fs, "/f"), disk);
  }
  EXPECT_EQ(lengths.size(), 2u);
  // Each rewritten block must have been kept, dropped and garbled at least once over the 64 seeds.
  // A lower seed count could make this fail.
  for (std::size_t b : {1, 3, 4}) EXPECT_EQ(outcomes_of_block[b].size(), 3u) << "block " << b;
}

}  // namespace
}  // namespace vorka::platform
