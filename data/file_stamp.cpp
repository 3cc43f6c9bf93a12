/*
 * Takes a small fingerprint of a file (whether it exists, its length and its leading header bytes)
 * and compares two of them to notice changes by others. A caller stamps the file, does its work,
 * then stamps again and asks unchangedSince.
 */
#include "data/file_stamp.h"

#include <memory>
#include <utility>

#include "platform/errors.h"
#include "tps/file_name.h"
#include "tps/format.h"

namespace vorka::data {

int readFileStamp(platform::FileSystem& fs, const std::string& path, FileStamp* stamp) {
  *stamp = FileStamp{};
  // A missing file is a valid state, not an error: the stamp stays at its defaults.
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
  // Cut to the bytes actually read, as a file may be shorter than a header.
  stamp->header.resize(done);
  return kOk;
}

int readFileStampOf(platform::FileSystem& fs, std::string_view name, FileStamp* stamp) {
  *stamp = FileStamp{};
  tps::ResolvedName resolved;
  if (int code = tps::resolveFileName(fs, name, &resolved); code != kOk) return code;
  return readFileStamp(fs, resolved.path, stamp);
}

bool unchangedSince(const FileStamp& now, const FileStamp& seen) {
  // A file that was missing and now exists with length 0 still counts as unchanged, since it holds
  // no data.
  return now == seen || (!seen.exists && now.length == 0);
}

int settleStamp(platform::FileSystem& fs, const std::string& path, const FileStamp& held, FileStamp* seen) {
  FileStamp now;
  if (int code = readFileStamp(fs, path, &now); code != kOk) return code;
  *seen = now.exists && held.exists && now.header == held.header ? std::move(now) : held;
  return kOk;
}

}  // namespace vorka::data
