/*
 * Provides a self-removing temporary directory and whole-file reads and writes in two forms. The
 * forms taking only a path use standard streams and report problems as test failures; those taking
 * a FileSystem return codes and leave the judgement to the caller.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/errors.h"

namespace vorka::testing {

TempDir::TempDir() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "vorka-XXXXXX").string();
  // On an error the directory part is empty, so the pattern built above would be relative; it is
  // replaced as a whole.
  if (error) pattern = "/tmp/vorka-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs a writable, zero-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory from " << pattern;
    // path_ stays empty, which tells the destructor that there is nothing to remove.
    return;
  }
  path_ = name.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code error;
  // Restore permissions a test may have taken away, so that everything can be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               error);
  // The iterator enters a directory only when it is incremented, so adding the permissions during
  // the visit comes early enough for the descent.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
  }
  // The error is dropped: a failed removal neither throws out of the destructor nor fails the
  // test.
  std::filesystem::remove_all(path_, error);
}

std::string TempDir::file(std::string_view name) const {
  std::string full = path_;
  full += '/';
  full += name;
  return full;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the check must come after it to notice a write that
  // fails only then.
  out.close();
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
  // A write that succeeds but stores fewer bytes than asked is reported as a full disk.
  return done == bytes.size() ? kOk : kDiskFull;
}

int readFile(platform::FileSystem& fs, const std::string& path, std::string* bytes) {
  std::unique_ptr<platform::File> file;
  platform::OpenMode mode{platform::Access::kRead, platform::Sharing::kDenyNone,
                          platform::Disposition::kOpenExisting};
  if (int code = fs.open(path, mode, &file); code != kOk) return code;
  std::uint64_t length = 0;
  if (int code = file->length(&length); code != kOk) return code;
  bytes->assign(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  if (int code = file->read(0, bytes->data(), bytes->size(), &done); code != kOk) return code;
  // Trims the buffer to what was really read, in case the read came up short of the length. After
  // a failed read the old content is already gone, so `bytes` counts only with kOk.
  bytes->resize(done);
  return kOk;
}

}  // namespace vorka::testing
