// What a data file looked like on disk when it was last read, so that a save can tell whether
// another program (another copy of VORKA) has changed it since.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// The same for the TPS file `name`, resolved as OPEN resolves it (or the code of a name that
// cannot be resolved).
[[nodiscard]] int readFileStampOf(platform::FileSystem& fs, std::string_view name, FileStamp* stamp);

// Whether a file whose stamp is `now` still holds what `seen` describes. A file that was missing
// still counts as unchanged at length 0: a rewrite's own open creates it so, and such a file holds
// nothing (OPEN reports it missing).
[[nodiscard]] bool unchangedSince(const FileStamp& now, const FileStamp& seen);

// The stamp to remember of a file that this program has just closed. `held` was read while the
// program still held the file open, denying write to every other open, so that no other program
// could commit to it; after the CLOSE another one may. CLOSE itself only cuts the file at its end
// of data: the length may change, the header does not, while every commit writes a new header
// (it carries the change count). So when the header read now is `held`'s, the file is still as
// this program left it and *seen := the stamp read now; otherwise another program committed
// meanwhile and *seen := `held`, which no longer matches the file, so that the next save treats
// the file as changed. Returns 0, or the code of a stamp that cannot be read (*seen unchanged).
[[nodiscard]] int settleStamp(platform::FileSystem& fs, const std::string& path, const FileStamp& held,
                              FileStamp* seen);

}  // namespace vorka::data
