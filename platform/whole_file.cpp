#include "platform/whole_file.h"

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
  bytes->resize(static_cast<std::size_t>(length));
  std::size_t done = 0;
  if (const int rc = file->read(0, bytes->data(), bytes->size(), &done); rc != kOk) return rc;
  bytes->resize(done);
  return kOk;
}

}  // namespace vorka::platform
