// Test helpers: a temporary directory that removes itself, and whole-file reads and writes.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vorka::testing {

// The separator of the names this system shows: '\\' on Windows, '/' elsewhere.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A fresh, empty directory under the system's temporary directory ($TMPDIR or /tmp on POSIX, %TEMP%
// on Windows), removed with everything in it when the object goes. A failure to create it fails
// the running test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's absolute path in the system's own form, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + kSeparator + name, every '/' of `name` a kSeparator.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// Replaces the file at `path` (a native path) by exactly `bytes`, directly through the operating
// system; a failure fails the running test.
void writeFile(const std::string& path, std::string_view bytes);
// The whole content of the file at `path`; a missing file fails the running test and gives "".
std::string readFile(const std::string& path);

// The same through a FileSystem (for in-memory and wrapped file systems); results are codes.
[[nodiscard]] int writeFile(platform::FileSystem& fs, const std::string& path, std::string_view bytes);
[[nodiscard]] int readFile(platform::FileSystem& fs, const std::string& path, std::string* bytes);

}  // namespace vorka::testing
