// The operating system's files, through the layer of the system the tests are built for (POSIX
// or Win32): dispositions, positioned I/O, lengths and the path errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/support/temp_dir.h"

namespace vorka::platform {
namespace {

constexpr OpenMode mode(Access access, Disposition disposition, Sharing sharing = Sharing::kDenyNone) {
  return OpenMode{access, sharing, disposition};
}

// Whether permissions bind this process: not for the superuser, whom wine's Windows user is when
// wine runs as root (it then opens a read-only file for writing as root opens one on Linux).
bool permissionsBind() {
#ifdef _WIN32
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  char user[256] = {};
  DWORD size = sizeof user;
  return !(wine && GetUserNameA(user, &size) && std::string(user) == "root");
#else
  return ::geteuid() != 0;
#endif
}

class SystemFileSystemTest : public ::testing::Test {
 protected:
  FileSystem& fs_ = systemFileSystem();
  testing::TempDir dir_;
};

TEST_F(SystemFileSystemTest, DispositionsCreateKeepOrEmpty) {
  struct Case {
    Disposition disposition;
    bool existing;
    int code;
    std::string_view content_after;
  };
  const Case cases[] = {
      {Disposition::kOpenExisting, false, kFileNotFound, ""}, {Disposition::kOpenExisting, true, kOk, "old"},
      {Disposition::kOpenOrCreate, false, kOk, ""},           {Disposition::kOpenOrCreate, true, kOk, "old"},
      {Disposition::kCreateOrTruncate, false, kOk, ""},       {Disposition::kCreateOrTruncate, true, kOk, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir_.file("f" + std::to_string(n++));
    if (c.existing) testing::writeFile(path, "old");
    std::unique_ptr<File> file;
    EXPECT_EQ(fs_.open(path, mode(Access::kReadWrite, c.disposition), &file), c.code) << n;
    EXPECT_EQ(file != nullptr, c.code == kOk) << n;
    file.reset();
    EXPECT_EQ(fs_.exists(path), c.code == kOk || c.existing) << n;
    if (fs_.exists(path)) {
      EXPECT_EQ(testing::readFile(path), c.content_after) << n;
    }
  }
}

TEST_F(SystemFileSystemTest, MissingFilesAndDirectoriesGetTheirCodes) {
  testing::writeFile(dir_.file("plain"), "x");
  struct Case {
    std::string name;
    Disposition disposition;
    int code;
  };
  const Case cases[] = {
      {"missing", Disposition::kOpenExisting, kFileNotFound},
      {"nodir/missing", Disposition::kOpenExisting, kPathNotFound},
      {"nodir/new", Disposition::kCreateOrTruncate, kPathNotFound},
      {"plain/below", Disposition::kOpenOrCreate, kPathNotFound},  // a file used as a directory
      {"", Disposition::kOpenOrCreate, kAccessDenied},             // the directory itself
      {std::string(300, 'n'), Disposition::kOpenOrCreate, kInvalidFilename},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> file;
    EXPECT_EQ(fs_.open(dir_.file(c.name), mode(Access::kReadWrite, c.disposition), &file), c.code) << c.name;
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(fs_.remove(dir_.file("missing")), kFileNotFound);
  EXPECT_EQ(fs_.remove(dir_.file("nodir/missing")), kPathNotFound);
  EXPECT_EQ(fs_.rename(dir_.file("missing"), dir_.file("other")), kFileNotFound);
  EXPECT_EQ(fs_.rename(dir_.file("plain"), dir_.file("nodir/other")), kPathNotFound);
  EXPECT_EQ(fs_.setCurrentDirectory(dir_.file("nodir")), kPathNotFound);
  EXPECT_EQ(fs_.syncDirectory(dir_.file("nodir")), kPathNotFound);
}

TEST_F(SystemFileSystemTest, ReadOnlyFileRefusesWritingOpens) {
  if (!permissionsBind()) GTEST_SKIP() << "permissions do not bind the superuser";
  std::string path = dir_.file("readonly");
  testing::writeFile(path, "keep");
  // Read-only for everyone: on Windows the file's read-only attribute.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  std::unique_ptr<File> file;
  EXPECT_EQ(fs_.open(path, mode(Access::kReadWrite, Disposition::kOpenExisting), &file), kAccessDenied);
  EXPECT_EQ(fs_.open(path, mode(Access::kRead, Disposition::kOpenExisting), &file), kOk);
  file.reset();
  // Windows removes no read-only file: writable again for the temporary directory's removal.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(SystemFileSystemTest, PositionedReadsAndWritesAndLength) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.open(dir_.file("io"), mode(Access::kReadWrite, Disposition::kCreateOrTruncate), &file), kOk);
  std::size_t done = 0;
  ASSERT_EQ(file->write(4, "WXYZ", 4, &done), kOk);  // leaves a hole of zeros
  EXPECT_EQ(done, 4u);
  ASSERT_EQ(file->write(0, "ab", 2, &done), kOk);
  std::uint64_t length = 0;
  ASSERT_EQ(file->length(&length), kOk);
  EXPECT_EQ(length, 8u);

  char buffer[16] = {};
  ASSERT_EQ(file->read(0, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), std::string("ab\0\0WXYZ", 8));  // short only at the end
  ASSERT_EQ(file->read(5, buffer, 2, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), "XY");
  ASSERT_EQ(file->read(100, buffer, 4, &done), kOk);
  EXPECT_EQ(done, 0u);

  ASSERT_EQ(file->truncate(3), kOk);
  ASSERT_EQ(file->length(&length), kOk);
  EXPECT_EQ(length, 3u);
  ASSERT_EQ(file->truncate(6), kOk);  // growing fills with zeros
  ASSERT_EQ(file->read(0, buffer, sizeof buffer, &done), kOk);
  EXPECT_EQ(std::string(buffer, done), std::string("ab\0\0\0\0", 6));
  EXPECT_EQ(file->sync(), kOk);

  // A large transfer arrives whole.
  std::string big(1 << 20, 'q');
  big[12345] = '!';
  ASSERT_EQ(file->write(0, big.data(), big.size(), &done), kOk);
  EXPECT_EQ(done, big.size());
  std::string back(big.size(), '\0');
  ASSERT_EQ(file->read(0, back.data(), back.size(), &done), kOk);
  EXPECT_EQ(back, big);
}

TEST_F(SystemFileSystemTest, AccessModeLimitsTheCalls) {
  testing::writeFile(dir_.file("f"), "data");
  std::unique_ptr<File> reader;
  std::unique_ptr<File> writer;
  ASSERT_EQ(fs_.open(dir_.file("f"), mode(Access::kRead, Disposition::kOpenExisting), &reader), kOk);
  ASSERT_EQ(fs_.open(dir_.file("f"), mode(Access::kWrite, Disposition::kOpenExisting), &writer), kOk);
  std::size_t done = 0;
  char c = 0;
  EXPECT_EQ(reader->write(0, "x", 1, &done), kAccessDenied);
  EXPECT_EQ(reader->truncate(0), kAccessDenied);
  EXPECT_EQ(writer->read(0, &c, 1, &done), kAccessDenied);
  EXPECT_EQ(writer->write(0, "D", 1, &done), kOk);
  EXPECT_EQ(reader->read(0, &c, 1, &done), kOk);
  EXPECT_EQ(c, 'D');
}

// A regular file of 1 to maxLength bytes maps to its bytes, and the mapping outlives the File;
// an empty or longer file is left to be read. Windows maps nothing: every input is read there.
TEST_F(SystemFileSystemTest, ARegularFileMapsWithinItsLimit) {
  std::string pages(3 * 4096 + 17, 'p');
  pages[4096] = '!';
  const struct {
    std::string content;
    std::size_t maxLength;
    bool maps;
  } cases[] = {
      {"", 100, false},     {"data", 4, true}, {"data", 3, false}, {pages, pages.size(), true},
      {pages, 4096, false},
  };
  for (const auto& c : cases) {
    testing::writeFile(dir_.file("m"), c.content);
    MappedBytes mapped;
    {
      std::unique_ptr<File> file;
      ASSERT_EQ(fs_.open(dir_.file("m"), mode(Access::kRead, Disposition::kOpenExisting), &file), kOk);
#ifdef _WIN32
      EXPECT_EQ(file->map(c.maxLength, &mapped), kUnsupportedFileDriverFunction);
      continue;
#else
      EXPECT_EQ(file->map(c.maxLength, &mapped), c.maps ? kOk : kUnsupportedFileDriverFunction)
          << c.content.size();
#endif
    }
    EXPECT_EQ(mapped.mapped(), c.maps) << c.content.size();
    EXPECT_EQ(mapped.bytes(), c.maps ? c.content : "") << c.content.size();
  }
#ifndef _WIN32
  std::unique_ptr<File> writer;
  ASSERT_EQ(fs_.open(dir_.file("m"), mode(Access::kWrite, Disposition::kOpenExisting), &writer), kOk);
  MappedBytes mapped;
  EXPECT_EQ(writer->map(100, &mapped), kAccessDenied);
  EXPECT_FALSE(mapped.mapped());
#endif
}

#ifndef _WIN32
// Windows handles are not inherited unless asked for; on Linux each open says so itself.
TEST_F(SystemFileSystemTest, FilesAreClosedOnExec) {
  std::unique_ptr<File> file;
  ASSERT_EQ(fs_.open(dir_.file("f"), mode(Access::kReadWrite, Disposition::kOpenOrCreate), &file), kOk);
  // Find the descriptor through /proc and check its flag.
  int found = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char target[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n <= 0 ||
        std::string(target, static_cast<std::size_t>(n)).find(dir_.file("f")) == std::string::npos) {
      continue;
    }
    ++found;
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
  EXPECT_EQ(found, 1);
}
#endif

TEST_F(SystemFileSystemTest, DirectoryCalls) {
  std::string a = dir_.file("a");
  std::string b = dir_.file("b");
  testing::writeFile(a, "A");
  testing::writeFile(b, "B");
  EXPECT_EQ(fs_.rename(a, b), kOk);  // replaces b
  EXPECT_FALSE(fs_.exists(a));
  EXPECT_EQ(testing::readFile(b), "A");
  EXPECT_EQ(fs_.syncDirectory(dir_.path()), kOk);
  EXPECT_TRUE(fs_.isDirectory(dir_.path()));
  EXPECT_FALSE(fs_.isDirectory(b));
  EXPECT_EQ(fs_.remove(b), kOk);
  EXPECT_FALSE(fs_.exists(b));
  EXPECT_EQ(fs_.remove(dir_.path()), kAccessDenied);

  std::string saved;
  ASSERT_EQ(fs_.currentDirectory(&saved), kOk);
  ASSERT_EQ(fs_.setCurrentDirectory(dir_.path()), kOk);
  testing::writeFile(dir_.file("here"), "");
  EXPECT_TRUE(fs_.exists("here"));
  EXPECT_EQ(fs_.syncDirectory(""), kOk);
  ASSERT_EQ(fs_.setCurrentDirectory(saved), kOk);
}

// A directory is made with its missing parents; one that exists is fine; a file in the way is not.
TEST_F(SystemFileSystemTest, CreateDirectoryMakesTheMissingParents) {
  const std::string nested = dir_.file("a/b/c");
  EXPECT_EQ(fs_.createDirectory(nested), kOk);
  EXPECT_TRUE(fs_.isDirectory(nested));
  EXPECT_EQ(fs_.createDirectory(nested + "/"), kOk);  // exists already, with a trailing slash
  testing::writeFile(dir_.file("file"), "");
  EXPECT_EQ(fs_.createDirectory(dir_.file("file")), kPathNotFound);
  EXPECT_EQ(fs_.createDirectory(dir_.file("file/sub")), kPathNotFound);
  EXPECT_FALSE(fs_.exists(dir_.file("file/sub")));
}

}  // namespace
}  // namespace vorka::platform
