// What the Windows platform layer adds to the rules every system follows: Windows' error values,
// drive letters and backslashes in paths, names in the ANSI code page, and byte-range locks that
// Windows keeps per handle. Built for Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/forwarding_file_system.h"
#include "platform/memory_file_system.h"
#include "platform/os_errors.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace vorka::platform {
namespace {

constexpr OpenMode kReadWrite{Access::kReadWrite, Sharing::kDenyNone, Disposition::kOpenOrCreate};
constexpr std::uint64_t kLockBase = std::uint64_t{1} << 31;

TEST(CodeFromWindowsError, MapsWindowsErrorsToCodes) {
  struct Case {
    DWORD error;
    int code;
  };
  const Case cases[] = {
      {ERROR_SUCCESS, kOk},
      {ERROR_FILE_NOT_FOUND, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, kPathNotFound},
      {ERROR_INVALID_NAME, kPathNotFound},
      {ERROR_BAD_PATHNAME, kPathNotFound},
      {ERROR_INVALID_DRIVE, kPathNotFound},
      {ERROR_DIRECTORY, kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, kAccessDenied},
      {ERROR_SHARING_VIOLATION, kAccessDenied},
      {ERROR_LOCK_VIOLATION, kAccessDenied},
      {ERROR_WRITE_PROTECT, kAccessDenied},
      {ERROR_NOT_ENOUGH_MEMORY, kInsufficientMemory},
      {ERROR_FILENAME_EXCED_RANGE, kInvalidFilename},
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, kDiskFull},
      {1295, kDiskFull},  // ERROR_DISK_QUOTA_EXCEEDED
      {ERROR_CRC, kInputOutputError},
      {ERROR_IO_DEVICE, kInputOutputError},
      {ERROR_INVALID_PARAMETER, kOperatingSystemError},
      {ERROR_NOT_SUPPORTED, kOperatingSystemError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeFromWindowsError(c.error), c.code) << "error " << c.error;
  }
  // Whatever the value, the result is a code of the system's table, never the value itself.
  for (DWORD error = 1; error < 1400; ++error) {
    const int code = codeFromWindowsError(error);
    EXPECT_NE(errorText(code), "Unknown Error") << "error " << error;
    EXPECT_TRUE(code != kInvalidDataFile && code != kFileSystemError) << "error " << error;
  }
}

TEST(CodeFromWindowsError, TheSystemsWordsExplainOnlyTheirOwnCode) {
  forgetSystemFailure();
  EXPECT_EQ(codeFromWindowsError(ERROR_DISK_FULL), kDiskFull);
  const std::string reason = systemReason(kDiskFull);
  ASSERT_FALSE(reason.empty());
  EXPECT_NE(reason.back(), '\n');
  EXPECT_NE(reason.back(), '.');
  EXPECT_EQ(systemReason(kAccessDenied), "");
  EXPECT_EQ(codeFromWindowsError(ERROR_FILE_NOT_FOUND), kFileNotFound);
  EXPECT_EQ(systemReason(kFileNotFound), "");  // the code's own text says it all
  forgetSystemFailure();
}

// A file system whose current directory is a Windows one, for the lexical rules of full paths.
class CurrentDirectoryFileSystem final : public ForwardingFileSystem {
 public:
  CurrentDirectoryFileSystem(FileSystem& inner, std::string current)
      : ForwardingFileSystem(inner), current_(std::move(current)) {}
  int currentDirectory(std::string* directory) override {
    *directory = current_;
    return kOk;
  }

 private:
  std::string current_;
};

TEST(WindowsPaths, DrivesRootsAndBothSeparators) {
  MemoryFileSystem memory;
  CurrentDirectoryFileSystem fs(memory, "C:\\GAMES\\QUAKE");
  struct Case {
    std::string_view name;
    std::string_view full;
  };
  const Case cases[] = {
      {"VORKA.TPS", "C:\\GAMES\\QUAKE\\VORKA.TPS"},
      {"ID1\\MSG.CFG", "C:\\GAMES\\QUAKE\\ID1\\MSG.CFG"},
      {"ID1/sub//MSG.CFG", "C:\\GAMES\\QUAKE\\ID1\\sub\\MSG.CFG"},
      {".\\ID1\\.\\X", "C:\\GAMES\\QUAKE\\ID1\\X"},
      {"..\\X", "C:\\GAMES\\QUAKE\\..\\X"},  // ".." is left to the system
      {"ID1\\", "C:\\GAMES\\QUAKE\\ID1\\"},
      {"", "C:\\GAMES\\QUAKE"},
      {"\\ID1\\X", "C:\\ID1\\X"},          // a root without a drive: the current drive's
      {"C:ID1", "C:\\GAMES\\QUAKE\\ID1"},  // a drive without a root: that drive's directory
      {"c:ID1", "C:\\GAMES\\QUAKE\\ID1"},
      {"D:\\Q\\ID1\\", "D:\\Q\\ID1\\"},
      {"d:/Q//ID1", "d:/Q/ID1"},
      {"C:\\", "C:\\"},
      {"\\\\server\\share\\q\\.\\X", "\\\\server\\share\\q\\X"},
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(fullPath(fs, c.name, &full), kOk) << c.name;
    EXPECT_EQ(full, c.full) << c.name;
  }
  // A drive's root as the current directory takes no second separator.
  CurrentDirectoryFileSystem atRoot(memory, "C:\\");
  std::string inRoot;
  EXPECT_EQ(fullPath(atRoot, "VORKA.TPS", &inRoot), kOk);
  EXPECT_EQ(inRoot, "C:\\VORKA.TPS");
  // Another drive's current directory is the one Windows keeps for it.
  std::string other;
  ASSERT_EQ(fullPath(fs, "E:ID1", &other), kOk);
  EXPECT_EQ(other, cleanPath(driveDirectory('E') + "\\ID1"));
  EXPECT_EQ(other.substr(0, 3), "E:\\");
}

TEST(WindowsPaths, ParentsAndNamesAsTheRecordsHoldThem) {
  struct Case {
    std::string_view path;
    std::string_view parent;
  };
  const Case cases[] = {
      {"C:\\a\\b", "C:\\a"},           {"C:\\a", "C:\\"}, {"C:\\", "C:\\"}, {"C:/a/b/", "C:/a/b"},
      {"\\\\s\\sh\\x", "\\\\s\\sh\\"}, {"a\\b", "a"},     {"a", ""},        {"/a", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parentDirectory(c.path), c.parent) << c.path;
  }
  // The records' names reach Windows byte for byte.
  for (std::string_view name : {"C:\\GAMES\\QUAKE\\ID1\\", "D:MSG.CFG", "\xE9t\xE9\\\x81.cfg", "a/b\\c"}) {
    EXPECT_EQ(nativePath(name), name);
  }
}

TEST(WindowsPaths, TheFileSystemInMemoryTakesDriveNames) {
  MemoryFileSystem memory;
  ASSERT_EQ(memory.createDirectory("C:\\GAMES\\QUAKE\\ID1"), kOk);
  EXPECT_TRUE(memory.isDirectory("/GAMES/QUAKE/ID1"));
  ASSERT_EQ(testing::writeFile(memory, "C:\\GAMES\\QUAKE\\ID1\\MSG.CFG", "SAY x"), kOk);
  std::string bytes;
  ASSERT_EQ(testing::readFile(memory, "/GAMES/QUAKE/ID1/MSG.CFG", &bytes), kOk);
  EXPECT_EQ(bytes, "SAY x");
  std::unique_ptr<File> file;
  EXPECT_EQ(memory.open("C:\\GAMES\\QUAKE\\ID1\\MSG.CFG\\", kReadWrite, &file), kPathNotFound);
  // A relative name is taken in its current directory, the root: one separator, not a network name.
  std::string full;
  ASSERT_EQ(fullPath(memory, "VORKA.TPS", &full), kOk);
  EXPECT_EQ(full, "/VORKA.TPS");
}

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  FileSystem& fs_ = systemFileSystem();
  testing::TempDir dir_;
};

TEST_F(WindowsFileSystemTest, NamesAreBytesOfTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the check below is written for code page 1252";
  const std::string name = dir_.file("caf\xE9.TPS");
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.open(name, kReadWrite, &file), kOk);
  file.reset();
  std::wstring wide(dir_.path().begin(), dir_.path().end());  // the temporary folder is ASCII
  wide += L"\\caf\u00e9.TPS";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(fs_.exists(name));
  EXPECT_EQ(fs_.open(dir_.file(std::string("nul\0byte", 8)), kReadWrite, &file), kInvalidFilename);
}

TEST_F(WindowsFileSystemTest, CurrentDirectoryIsAWindowsPath) {
  std::string saved;
  ASSERT_EQ(fs_.currentDirectory(&saved), kOk);
  ASSERT_EQ(fs_.setCurrentDirectory(dir_.path()), kOk);
  std::string here;
  ASSERT_EQ(fs_.currentDirectory(&here), kOk);
  ASSERT_GE(here.size(), 3u);
  EXPECT_EQ(here[1], ':');
  EXPECT_EQ(here.find('/'), std::string::npos) << here;
  std::string full;
  ASSERT_EQ(fullPath(fs_, "sub/VORKA.TPS", &full), kOk);
  EXPECT_EQ(full, here + "\\sub\\VORKA.TPS");
  ASSERT_EQ(fs_.createDirectory(here + "\\sub\\deeper"), kOk);
  std::unique_ptr<File> file;
  EXPECT_EQ(fs_.open(full, kReadWrite, &file), kOk);
  ASSERT_EQ(fs_.setCurrentDirectory(saved), kOk);
}

TEST_F(WindowsFileSystemTest, RenameReplacesOnlyAFileNoOneHolds) {
  const std::string from = dir_.file("new");
  const std::string to = dir_.file("old");
  testing::writeFile(from, "new");
  testing::writeFile(to, "old");
  std::unique_ptr<File> holder;
  ASSERT_EQ(fs_.open(to, OpenMode{Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting}, &holder),
            kOk);
  EXPECT_EQ(fs_.rename(from, to), kAccessDenied);  // Windows keeps a file that is open
  holder.reset();
  EXPECT_EQ(fs_.rename(from, to), kOk);
  EXPECT_EQ(testing::readFile(to), "new");
  EXPECT_FALSE(fs_.exists(from));
}

// Windows locks do not merge and are released only as they were taken; the file keeps the book.
TEST_F(WindowsFileSystemTest, LocksFollowTheRulesOfTheInterface) {
  std::unique_ptr<File> a;
  std::unique_ptr<File> b;
  ASSERT_EQ(fs_.open(dir_.file("locks"), kReadWrite, &a), kOk);
  ASSERT_EQ(fs_.open(dir_.file("locks"), kReadWrite, &b), kOk);
  struct Step {
    File* file;
    bool lock;  // else unlock
    std::uint64_t offset, length;
    int expected;
  };
  const std::uint64_t above4G = kLockBase + 1025 + 0xFFFFFFFFull;
  const Step steps[] = {
      // The same range twice, then one unlock: free again.
      {a.get(), true, kLockBase + 7, 1, kOk},
      {a.get(), true, kLockBase + 7, 1, kOk},
      {a.get(), false, kLockBase + 7, 1, kOk},
      {b.get(), true, kLockBase + 7, 1, kOk},
      {b.get(), false, kLockBase + 7, 1, kOk},
      // The commit lock over a reader slot the file holds: its unlock releases both.
      {a.get(), true, kLockBase + 5, 1, kOk},
      {a.get(), true, kLockBase, 1023, kOk},
      {b.get(), true, kLockBase + 1022, 1, kAccessDenied},
      {a.get(), false, kLockBase, 1023, kOk},
      {b.get(), true, kLockBase + 5, 1, kOk},
      {b.get(), false, kLockBase + 5, 1, kOk},
      // Unlocking what is not held changes nothing.
      {a.get(), true, kLockBase + 100, 10, kOk},
      {a.get(), false, kLockBase + 200, 10, kOk},
      {b.get(), true, kLockBase + 109, 1, kAccessDenied},
      {a.get(), false, kLockBase + 100, 10, kOk},
      // Far above 2^32, where a lock's length and offset need both halves.
      {a.get(), true, above4G, 0x100000001ull, kOk},
      {b.get(), true, above4G + 0x100000000ull, 1, kAccessDenied},
      {b.get(), true, above4G - 1, 1, kOk},
      {a.get(), false, above4G, 0x100000001ull, kOk},
      {b.get(), true, above4G + 0x100000000ull, 1, kOk},
      // Empty ranges and ranges reaching 2^62 are refused.
      {a.get(), true, kLockBase, 0, kOperatingSystemError},
      {a.get(), true, (std::uint64_t{1} << 62) - 1, 2, kOperatingSystemError},
  };
  int n = 0;
  for (const Step& step : steps) {
    const int code =
        step.lock ? step.file->lock(step.offset, step.length) : step.file->unlock(step.offset, step.length);
    EXPECT_EQ(code, step.expected) << "step " << n;
    ++n;
  }
  // A file without write access holds no exclusive lock, as on POSIX.
  std::unique_ptr<File> reader;
  ASSERT_EQ(fs_.open(dir_.file("locks"),
                     OpenMode{Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting}, &reader),
            kOk);
  EXPECT_EQ(reader->lock(kLockBase + 300, 1), kAccessDenied);
}

}  // namespace
}  // namespace vorka::platform

#endif  // _WIN32
