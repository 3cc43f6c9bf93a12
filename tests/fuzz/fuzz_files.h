// What the fuzz targets share: the input put into an in-memory file system as one file, and a
// stop that keeps the input when a target finds a broken promise rather than a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/memory_file_system.h"

namespace vorka::fuzz {

// Writes `size` bytes at `data` to `path` of `fs`; false when the file system refuses.
inline bool putFile(platform::MemoryFileSystem& fs, const std::string& path, const std::uint8_t* data,
                    std::size_t size) {
  std::unique_ptr<platform::File> file;
  platform::OpenMode mode;
  mode.disposition = platform::Disposition::kCreateOrTruncate;
  mode.sharing = platform::Sharing::kDenyNone;
  if (fs.open(path, mode, &file) != 0) return false;
  std::size_t done = 0;
  return file->write(0, data, size, &done) == 0 && done == size;
}

// Stops the run (the fuzzer saves the input) when `holds` is false.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace vorka::fuzz
