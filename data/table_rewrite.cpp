#include "data/table_rewrite.h"

#include <algorithm>

#include "platform/errors.h"
#include "tps/file_name.h"
#include "tps/tps_file.h"

namespace vorka::data {

// The re-creation and every addition form one rewrite batch of the file object, committed once
// at FLUSH: after a crash or a failure the file holds the old table or the new one, never an empty
// or a partial one, and the file stays open (and locked) from the re-creation to the commit.
int rewriteTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                 RecordImages images, std::string* file, const WhenHeld& whenHeld, bool* durable,
                 const WhenCommitted& whenCommitted, bool* complete) {
  if (durable != nullptr) *durable = false;
  if (complete != nullptr) *complete = false;
  tps::ResolvedName resolved;
  if (int code = tps::resolveFileName(fs, name, &resolved); code != kOk) {
    *file = std::string(name);
    return code;
  }
  *file = resolved.path;
  tps::TpsFile tps(fs, name, declaration);
  if (int code = tps.createForRewrite(); code != kOk) return code;
  if (whenHeld) {
    if (int code = whenHeld(); code != kOk) {
      (void)tps.abandon();
      return code;
    }
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::span<const std::uint8_t> image = images[i];
    std::span<std::uint8_t> buffer = tps.buffer();
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{' '});
    std::copy_n(image.begin(), std::min(image.size(), buffer.size()), buffer.begin());
    if (int code = tps.add(); code != kOk) {
      // CLOSE would commit the re-creation and the records added so far: end the batch unwritten.
      (void)tps.abandon();
      return code;
    }
  }
  const int code = tps.flush();
  // The driver tells whether a commit that failed late had already made the new table durable.
  const bool committed = code == kOk || tps.commitDurable();
  if (durable != nullptr) *durable = committed;
  if (committed) {
    // After a commit that failed late the file object completes the file before its next access:
    // one access (RECORDS) makes it do so now, while the rewrite still holds the file, so that the
    // hook sees the file complete and the caller can tell the user so. When even that fails the
    // file stays to be completed by its next OPEN, and the hook is not run.
    std::uint32_t count = 0;
    const bool done = code == kOk || tps.records(&count) == kOk;
    if (complete != nullptr) *complete = done;
    if (done && whenCommitted) whenCommitted();
  }
  const int closed = tps.close();
  return code != kOk ? code : closed;
}

int nameBeside(platform::FileSystem& fs, std::string_view name, std::string* besideName,
               std::string* besidePath) {
  std::string base(name);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // "VORKA" -> "VORKA-1"; "FONTS/BIG.FNT" -> "FONTS/BIG-1.FNT": the counter goes before the
  // extension of the last component so that the file keeps its kind.
  const std::size_t slash = base.find_last_of("/\\");
  const std::size_t dot = base.find('.', slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : base.substr(dot);
  for (int n = 1; n <= 999; ++n) {
    const std::string candidate = stem + "-" + std::to_string(n) + extension;
    tps::ResolvedName resolved;
    if (int code = tps::resolveFileName(fs, candidate, &resolved); code != kOk) return code;
    if (!fs.exists(resolved.path)) {
      *besideName = candidate;
      *besidePath = resolved.path;
      return kOk;
    }
  }
  return kFileSystemError;
}

}  // namespace vorka::data
