#include "data/file_stamp.h"

#include <memory>

#include "platform/errors.h"
#include "tps/format.h"

namespace vorka::data {

int readFileStamp(platform::FileSystem& fs, const std::string& path, FileStamp* stamp) {
  *stamp = FileStamp{};
  if (!fs.exists(path)) return kOk;
  std::unique_ptr<platform::File> file;
  const platform::OpenMode mode{platform::Access::kRead, platform::Sharing::kDenyNone,
                                platform::Disposition::kOpenExisting};
  if (int code = fs.open(path, mode, &file); code != kOk) return code;
  stamp->exists = true;
  if (int code = file->length(&stamp->length); code != kOk) return code;
  stamp->header.resize(tps::kHeaderSize);
  std::size_t done = 0;
  if (int code = file->read(0, stamp->header.data(), stamp->header.size(), &done); code != kOk) return code;
  stamp->header.resize(done);
  return kOk;
}

}  // namespace vorka::data
