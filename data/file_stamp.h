// What a data file looked like on disk when it was last read, so that a save can tell whether
// another program (another copy of VORKA) has changed it since.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vorka::data {

// The file's header image (which every commit changes: it carries the change count, the last
// record number and the root) and its length. The file system offers no file identity of its
// own; a file that was replaced by another one shows a different header here.
struct FileStamp {
  bool exists = false;
  std::uint64_t length = 0;
  std::vector<std::uint8_t> header;  // the first 512 bytes, or fewer for a shorter file

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Reads the stamp of the file at `path` (a native full path) without disturbing anyone: the
// file is opened for reading only and shared with every other open. A missing file gives a
// stamp with exists == false and 0. A file that exists but cannot be read gives its code.
[[nodiscard]] int readFileStamp(platform::FileSystem& fs, const std::string& path, FileStamp* stamp);

}  // namespace vorka::data
