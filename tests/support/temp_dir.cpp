/*
 * Makes and removes a test's directory, and reads and writes whole files. TempDir tries random
 * names until create_directory makes one and keeps the result in path_, which file() extends and
 * the destructor deletes as a tree. An empty path_ means that no directory was made, so nothing is
 * removed. The helpers that take only a path report a failure to the running test, while those
 * given a FileSystem return its code.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/errors.h"

namespace vorka::testing {

TempDir::TempDir() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  // A fresh name; create_directory refuses one that exists, which another test may have taken.
  std::random_device seed;
  std::mt19937_64 random(seed());
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "vorka-";
    for (int i = 0; i < 10; ++i) name += kLetters[random() % kLetters.size()];
    const std::filesystem::path candidate = base / name;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
    // A name taken by a directory gives false without an error, and the loop tries another; a
    // reported error ends the attempts and goes into the failure message.
    if (error) break;
  }
  ADD_FAILURE() << "cannot create a temporary directory in " << base.string() << ": " << error.message();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code error;
  // Restore permissions a test may have taken away, so that everything can be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               error);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // The iterator yields a directory before it enters it, so the rights added here are in place
    // when increment opens it.
    if (it->is_directory(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
  }
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::file(std::string_view name) const {
  std::string full = path_;
  full += kSeparator;
  full += name;
#ifdef _WIN32
  // Works on the joined path: file("a/b") ends in \a\b.
  std::replace(full.begin(), full.end(), '/', kSeparator);
#endif
  return full;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close writes out what is still buffered, so testing the stream after it also catches an error
  // of that last write.
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int writeFile(platform::FileSystem& fs, const std::string& path, std::string_view bytes) {
  std::unique_ptr<platform::File> file;
  platform::OpenMode mode{platform::Access::kReadWrite, platform::Sharing::kDenyWrite,
                          platform::Disposition::kCreateOrTruncate};
  if (int code = fs.open(path, mode, &file); code != kOk) return code;
  std::size_t done = 0;
  if (int code = file->write(0, bytes.data(), bytes.size(), &done); code != kOk) return code;
  // A write can succeed and still be short: 3 of 5 bytes with kOk gives kDiskFull here.
  return done == bytes.size() ? kOk : kDiskFull;
}

int readFile(platform::FileSystem& fs, const std::string& path, std::string* bytes) {
  std::unique_ptr<platform::File> file;
  platform::OpenMode mode{platform::Access::kRead, platform::Sharing::kDenyNone,
                          platform::Disposition::kOpenExisting};
  if (int code = fs.open(path, mode, &file); code != kOk) return code;
  std::uint64_t length = 0;
  if (int code = file->length(&length); code != kOk) return code;
  // read fills existing storage, so the string gets its full size first.
  bytes->assign(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  if (int code = file->read(0, bytes->data(), bytes->size(), &done); code != kOk) return code;
  // Cuts the unread tail of zero bytes: a length of 10 with 7 bytes read leaves 7.
  bytes->resize(done);
  return kOk;
}

}  // namespace vorka::testing
