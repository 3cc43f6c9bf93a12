#include "platform/whole_file.h"

#include <algorithm>
#include <memory>

#include "platform/errors.h"

namespace vorka::platform {

int readWholeFile(FileSystem& fs, const std::string& path, std::uint64_t maxLength, std::string* bytes) {
  bytes->clear();
  std::unique_ptr<File> file;
  const OpenMode mode{Access::kRead, Sharing::kDenyNone, Disposition::kOpenExisting};
  if (const int rc = fs.open(path, mode, &file); rc != kOk) return rc;
  std::uint64_t length = 0;
  if (const int rc = file->length(&length); rc != kOk) return rc;
  if (length > maxLength) return kInsufficientMemory;
  // Read to the end, whatever the length said: a pipe, a FIFO or /dev/stdin reports 0 and still
  // holds the whole input.
  constexpr std::size_t kChunk = 64u << 10;
  while (true) {
    const std::size_t at = bytes->size();
    bytes->resize(at + std::max<std::size_t>(kChunk, static_cast<std::size_t>(length)));
    std::size_t done = 0;
    const int rc = file->read(at, bytes->data() + at, bytes->size() - at, &done);
    const bool end = at + done < bytes->size();
    bytes->resize(at + done);
    if (rc != kOk) return rc;
    if (bytes->size() > maxLength) {
      bytes->clear();
      return kInsufficientMemory;
    }
    if (end) return kOk;
    length = 0;
  }
}

}  // namespace vorka::platform
