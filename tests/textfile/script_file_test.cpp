/*
 * Drives ScriptFile through create, open, append, flush and close against an in-memory file
 * system, then checks the stored bytes, the returned codes and the number of calls made. The
 * double keeps each file's bytes in a map, so a test can seed a file beforehand and read it back
 * after close. Faults are read at the moment of each call, so a test chooses the step that fails
 * by when it assigns them. Expected results depend on lines being held in a 2048-byte buffer: an
 * append usually reaches the file only at a later append, flush or close.
 */
#include "textfile/script_file.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace vorka::textfile {
namespace {

// A file system in memory that counts the calls the writer makes and fails the ones a test
// names. Only what the script file uses is modelled.
class CountingFileSystem : public platform::FileSystem {
 public:
  // Calls are counted on entry, so a failing write still adds to writes, while bytesWritten grows
  // only by what was really stored.
  struct Counts {
    int writes = 0;
    std::size_t bytesWritten = 0;
    int syncs = 0;
    int reads = 0;
  };
  // A fault stays in force until the test assigns new values; it does not clear itself after one
  // failure.
  struct Faults {
    int writeError = kOk;     // every write fails with this code
    std::size_t shortBy = 0;  // every write stores this many bytes fewer than asked
    int syncError = kOk;      // every sync fails with this code
    int createError = kOk;    // opens that create or truncate fail with this code
  };

  std::map<std::string, std::string> files;
  std::vector<std::string> openedPaths;
  std::vector<platform::OpenMode> openedModes;
  Counts counts;
  Faults faults;

  int open(const std::string& path, const platform::OpenMode& mode,
           std::unique_ptr<platform::File>* file) override {
    // Recorded before the outcome is known, so failed opens are listed too. A test can therefore
    // tell a name refused by ScriptFile itself, which adds no entry, from one the file system
    // turned down.
    openedPaths.push_back(path);
    openedModes.push_back(mode);
    if (mode.disposition == platform::Disposition::kCreateOrTruncate) {
      // Returning before the clear leaves an existing file's old content in place, which the
      // Ctrl-Z test depends on.
      if (faults.createError != kOk) return faults.createError;
      files[path].clear();
    } else if (!files.contains(path)) {
      return kFileNotFound;
    }
    *file = std::make_unique<MemoryFile>(*this, files[path]);
    return kOk;
  }
  int remove(const std::string&) override { return kOk; }
  int rename(const std::string&, const std::string&) override { return kOk; }
  int syncDirectory(const std::string&) override { return kOk; }
  int createDirectory(const std::string&) override { return kOk; }
  int currentDirectory(std::string* directory) override {
    *directory = "/";
    return kOk;
  }
  int setCurrentDirectory(const std::string&) override { return kOk; }
  bool isDirectory(const std::string&) override { return false; }
  bool exists(const std::string& path) override { return files.contains(path); }

 private:
  // Works directly on the string in the map, so every write is visible in files at once and
  // outlives the handle. The references stay valid when other names are added, because a std::map
  // does not move its elements; the file system must outlive the handle.
  class MemoryFile : public platform::File {
   public:
    MemoryFile(CountingFileSystem& fs, std::string& bytes) : fs_(fs), bytes_(bytes) {}
    int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
      ++fs_.counts.reads;
      *done = offset >= bytes_.size() ? 0 : std::min<std::size_t>(size, bytes_.size() - offset);
      bytes_.copy(static_cast<char*>(data), *done, offset);
      return kOk;
    }
    int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
      ++fs_.counts.writes;
      // Fails with nothing stored and *done left untouched.
      if (fs_.faults.writeError != kOk) return fs_.faults.writeError;
      *done = size - std::min(size, fs_.faults.shortBy);
      // Grows the string only when the write ends past it, filling a gap with NULs; a write inside
      // the existing bytes overwrites them, as when a line replaces a trailing Ctrl-Z.
      if (bytes_.size() < offset + *done) bytes_.resize(offset + *done, '\0');
      bytes_.replace(offset, *done, static_cast<const char*>(data), *done);
      fs_.counts.bytesWritten += *done;
      // A short write also returns success, so the caller can notice it only by comparing *done
      // with the size it asked for.
      return kOk;
    }
    int sync() override {
      ++fs_.counts.syncs;
      return fs_.faults.syncError;
    }
    int truncate(std::uint64_t length) override {
      bytes_.resize(length);
      return kOk;
    }
    int length(std::uint64_t* length) override {
      *length = bytes_.size();
      return kOk;
    }
    int lock(std::uint64_t, std::uint64_t) override { return kOk; }
    int unlock(std::uint64_t, std::uint64_t) override { return kOk; }

   private:
    CountingFileSystem& fs_;
    std::string& bytes_;
  };
};

constexpr std::string_view kName = "HELLO.CFG";

records::ScriptLineRecord line(std::string_view text) {
  records::ScriptLineRecord r;
  r.OUTPUTLINE = text;
  return r;
}

// Writes `lines` through create, open, appends and close, and returns the file's bytes.
std::string writeScript(CountingFileSystem& fs, const std::vector<std::string>& lines) {
  // The checks here are EXPECT because gtest's ASSERT macros return without a value and cannot be
  // used in a function returning a string.
  ScriptFile file(fs);
  EXPECT_EQ(file.create(kName), kOk);
  EXPECT_EQ(file.open(kName), kOk);
  for (const std::string& text : lines) EXPECT_EQ(file.append(line(text)), kOk);
  EXPECT_EQ(file.close(), kOk);
  return fs.files[std::string(kName)];
}

TEST(ScriptFile, EachRecordBecomesItsClippedBytesAndCrLf) {
  const std::string full(1024, 'X');
  // Only trailing spaces are dropped: "  A  B  " keeps its leading and inner ones. The last case
  // gives its lengths explicitly, since the text contains a NUL that would otherwise end the
  // literal: 7 bytes in, 9 out with CR LF.
  const struct {
    std::string record;
    std::string bytes;
  } cases[] = {
      {std::string(1024, ' '), "\r\n"},
      {"", "\r\n"},
      {"SAY \"* *   ", "SAY \"* *\r\n"},
      {"  A  B  ", "  A  B\r\n"},
      {full, full + "\r\n"},
      {std::string("\x0b\xff\r\x1a\x00 ;", 7), std::string("\x0b\xff\r\x1a\x00 ;\r\n", 9)},
  };
  for (const auto& c : cases) {
    CountingFileSystem fs;
    EXPECT_EQ(writeScript(fs, {c.record}), c.bytes) << c.record;
  }
  CountingFileSystem fs;
  EXPECT_EQ(writeScript(fs, {"WAIT", "", "EXEC HELLO.001"}), "WAIT\r\n\r\nEXEC HELLO.001\r\n");
  // Reuses the same file system, so 1026 (1024 + 2) also shows that create dropped the three lines
  // written before.
  EXPECT_EQ(writeScript(fs, {full}).size(), 1026u);
}

TEST(ScriptFile, CreateEmptiesAnExistingFileAndStartsFromIt) {
  CountingFileSystem fs;
  fs.files[std::string(kName)] = "OLD LINE\r\n\x1a";
  EXPECT_EQ(writeScript(fs, {}), "");
  fs.files[std::string(kName)] = "OLD LINE\r\n\x1a";
  EXPECT_EQ(writeScript(fs, {"NEW"}), "NEW\r\n");
  EXPECT_EQ(fs.counts.reads, 0) << "after create the known length is 0: nothing to check";
}

// When create fails and open succeeds, lines go after the old content; a Ctrl-Z at its end is
// overwritten by the first line only.
TEST(ScriptFile, AppendsAfterAnExistingFileOverwritingItsCtrlZ) {
  // Only one Ctrl-Z is given up, the very last byte: of two, the first stays. The second appended
  // line is itself a Ctrl-Z and must be kept as data. The split literal stops the hex escape from
  // taking the A as another digit.
  const struct {
    std::string old;
    std::string after;
  } cases[] = {
      {"OLD\r\n\x1a", "OLD\r\nA\r\n\x1a\r\n"},
      {"OLD\r\n", "OLD\r\nA\r\n\x1a\r\n"},
      {"\x1a", "A\r\n\x1a\r\n"},
      {"\x1a\x1a",
       "\x1a"
       "A\r\n\x1a\r\n"},
  };
  for (const auto& c : cases) {
    CountingFileSystem fs;
    fs.files[std::string(kName)] = c.old;
    // Affects only opens that create or truncate, so the later open of the existing file still
    // succeeds.
    fs.faults.createError = kAccessDenied;
    ScriptFile file(fs);
    EXPECT_EQ(file.create(kName), kAccessDenied);
    ASSERT_EQ(file.open(kName), kOk);
    EXPECT_EQ(file.append(line("A")), kOk);
    EXPECT_EQ(file.append(line("\x1a")), kOk);
    EXPECT_EQ(file.close(), kOk);
    EXPECT_EQ(fs.files[std::string(kName)], c.after);
  }
}

TEST(ScriptFile, WritesOncePerFullBufferAndNothingTwice) {
  CountingFileSystem fs;
  ScriptFile file(fs);
  ASSERT_EQ(file.create(kName), kOk);
  ASSERT_EQ(file.open(kName), kOk);
  const std::string text(100, 'S');  // 102 bytes a line: 20 lines fill 2040 of the 2048 bytes
  for (int i = 0; i < 20; ++i) ASSERT_EQ(file.append(line(text)), kOk);
  EXPECT_EQ(fs.counts.writes, 0);
  EXPECT_EQ(fs.files[std::string(kName)], "") << "others read behind the appends";
  for (int i = 20; i < 45; ++i) ASSERT_EQ(file.append(line(text)), kOk);
  EXPECT_EQ(fs.counts.writes, 2);
  EXPECT_EQ(fs.counts.bytesWritten, 2u * 2040);
  EXPECT_EQ(fs.counts.syncs, 0);
  // The known length includes held lines: 4590 bytes, though only 4080 have been written.
  EXPECT_EQ(file.knownLength(), 45u * 102);

  ASSERT_EQ(file.flush(), kOk);
  EXPECT_EQ(fs.counts.writes, 3);
  EXPECT_EQ(fs.counts.syncs, 1);
  ASSERT_EQ(file.close(), kOk);
  EXPECT_EQ(fs.counts.writes, 3);
  EXPECT_EQ(fs.counts.bytesWritten, 45u * 102);
  EXPECT_EQ(fs.counts.syncs, 1) << "a CLOSE right after a FLUSH has nothing left to force";
  std::string expected;
  for (int i = 0; i < 45; ++i) expected += text + "\r\n";
  EXPECT_EQ(fs.files[std::string(kName)], expected);
}

TEST(ScriptFile, RefusesRequestsOutOfOrderWithTheirCodes) {
  CountingFileSystem fs;
  ScriptFile file(fs);
  EXPECT_EQ(file.append(line("A")), kFileNotOpen);
  EXPECT_EQ(file.flush(), kFileNotOpen);
  EXPECT_EQ(file.close(), kFileNotOpen);
  EXPECT_EQ(file.positionAtStart(), kFileNotOpen);
  EXPECT_EQ(file.create(""), kInvalidFilename);
  EXPECT_EQ(file.create("            "), kInvalidFilename);
  EXPECT_EQ(file.open("   "), kInvalidFilename);
  EXPECT_EQ(file.open(kName), kFileNotFound);
  // The failed open just above is already in this count, so the comparison covers the NUL name
  // alone.
  const std::size_t opens = fs.openedPaths.size();
  EXPECT_EQ(file.create(std::string("A\0B", 3)), kPathNotFound);
  EXPECT_EQ(fs.openedPaths.size(), opens) << "a NUL must not shorten the name to another file";

  ASSERT_EQ(file.create(kName), kOk);
  ASSERT_EQ(file.open(kName), kOk);
  EXPECT_EQ(file.create(kName), kFileAlreadyOpen);
  EXPECT_EQ(file.open(kName), kFileAlreadyOpen);
  EXPECT_EQ(file.positionAtStart(), kOk);
  EXPECT_EQ(file.enterStreamingMode(), kUnsupportedFileDriverFunction);
  // The refused streaming request leaves the file open and usable.
  EXPECT_EQ(file.append(line("A")), kOk);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(file.close(), kFileNotOpen);
  EXPECT_EQ(fs.files[std::string(kName)], "A\r\n");
}

TEST(ScriptFile, CreatesDenyingAllAndOpensDenyingWriteUnderTheNativeName) {
  CountingFileSystem fs;
  ScriptFile file(fs);
  const std::string longName = "C:\\GAMES\\QUAKE\\ID1\\" + std::string(60, 'N') + ".CFG   ";
  ASSERT_EQ(file.create(longName), kOk);
  ASSERT_EQ(file.open(longName), kOk);
  ASSERT_EQ(file.close(), kOk);
  // Windows keeps the name as the record has it; POSIX, which has no drives, drops the drive.
#ifdef _WIN32
  const std::string native = "C:\\GAMES\\QUAKE\\ID1\\" + std::string(60, 'N') + ".CFG";
#else
  const std::string native = "/GAMES/QUAKE/ID1/" + std::string(60, 'N') + ".CFG";
#endif
  // One open for create and one for open; both must clip the trailing spaces and arrive at the
  // same name.
  ASSERT_EQ(fs.openedPaths.size(), 2u);
  EXPECT_EQ(fs.openedPaths[0], native);
  EXPECT_EQ(fs.openedPaths[1], native);
  EXPECT_EQ(fs.openedModes[0].sharing, platform::Sharing::kDenyAll);
  EXPECT_EQ(fs.openedModes[0].disposition, platform::Disposition::kCreateOrTruncate);
  EXPECT_EQ(fs.openedModes[1].access, platform::Access::kReadWrite);
  EXPECT_EQ(fs.openedModes[1].sharing, platform::Sharing::kDenyWrite);
  EXPECT_EQ(fs.openedModes[1].disposition, platform::Disposition::kOpenExisting);
}

// A failed buffer write or force to disk is reported by flush and by close, never hidden.
TEST(ScriptFile, FlushAndCloseReportAFailedWriteOrSync) {
  const struct {
    const char* what;
    CountingFileSystem::Faults faults;
    int code;
  } cases[] = {
      {"failing write", {.writeError = kDiskFull}, kDiskFull},
      {"short write", {.shortBy = 1}, kAccessDenied},
      {"failing sync", {.syncError = kInputOutputError}, kInputOutputError},
  };
  for (const auto& c : cases) {
    // With the flush first, close must report the failure again: an error already returned once
    // does not count as dealt with.
    for (const bool flushFirst : {true, false}) {
      CountingFileSystem fs;
      ScriptFile file(fs);
      ASSERT_EQ(file.create(kName), kOk);
      ASSERT_EQ(file.open(kName), kOk);
      ASSERT_EQ(file.append(line("SAY \"X")), kOk);
      // Set after the append, whose 8 bytes are still in the buffer, so the fault first strikes in
      // flush or close.
      fs.faults = c.faults;
      if (flushFirst) {
        EXPECT_EQ(file.flush(), c.code) << c.what;
      }
      EXPECT_EQ(file.close(), c.code) << c.what << (flushFirst ? " after flush" : "");
      // Close gives up the file even when it returns an error.
      EXPECT_FALSE(file.isOpen());
    }
  }
}

TEST(ScriptFile, AppendReportsAFailedWriteOfAFullBuffer) {
  const struct {
    CountingFileSystem::Faults faults;
    int code;
  } cases[] = {{{.writeError = kDiskFull}, kDiskFull}, {{.shortBy = 10}, kAccessDenied}};
  for (const auto& c : cases) {
    CountingFileSystem fs;
    ScriptFile file(fs);
    ASSERT_EQ(file.create(kName), kOk);
    ASSERT_EQ(file.open(kName), kOk);
    // Each line takes 1002 bytes, so two fit (2004) and the third forces the write that fails.
    const std::string text(1000, 'S');
    ASSERT_EQ(file.append(line(text)), kOk);
    ASSERT_EQ(file.append(line(text)), kOk);
    fs.faults = c.faults;
    EXPECT_EQ(file.append(line(text)), c.code);
    // Once the disk recovers, close writes what was held, at its place.
    fs.faults = {};
    EXPECT_EQ(file.close(), kOk);
    // The refused third line is absent. After the short write, which stored 1994 of the 2004
    // bytes, the whole buffer is written again from the same offset, so nothing is doubled or
    // lost.
    EXPECT_EQ(fs.files[std::string(kName)], text + "\r\n" + text + "\r\n");
  }
}

}  // namespace
}  // namespace vorka::textfile
