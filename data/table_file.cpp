/*
 * Carries a stamp of the file from load to save, so that a save can tell whether the file is still
 * the one that was loaded. A load runs read(), keep() if needed, then settle(), which leaves
 * either seen_ or a keepReason_. save() hands both to saveTable, which updates seen_ after writing
 * in place.
 */
#include "data/table_file.h"

#include <utility>

#include "data/table_save.h"
#include "platform/errors.h"

namespace vorka::data {

TableFile::TableFile(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                     SavedFile kind, std::string_view changed)
    : fs_(fs), name_(name), declaration_(declaration), kind_(kind), changed_(changed) {}

void TableFile::takeHeldStamp(const std::string& path) {
  // Set before the stamp is tried: settle() must tell a failed stamp, which keeps the file, from a
  // file never held, which falls back to before_.
  wasHeld_ = true;
  FileStamp stamp;
  heldCode_ = readFileStamp(fs_, path, &stamp);
  if (heldCode_ == kOk) held_ = std::move(stamp);
}

TableRead TableFile::read(const std::function<void(std::span<const std::uint8_t>)>& take, std::size_t limit) {
  keepReason_.clear();
  seen_.reset();
  wasHeld_ = false;
  held_.reset();
  before_ = {};
  beforeCode_ = readFileStampOf(fs_, name_, &before_);
  TableRead read = readTable(fs_, name_, declaration_, take, limit,
                             [this](const std::string& path) { takeHeldStamp(path); });
  path_ = read.file;
  return read;
}

int TableFile::createEmpty(bool* changed) {
  *changed = false;
  if (beforeCode_ != kOk) return beforeCode_;
  // rewriteTable fills path_ before running its hooks, so the lambda can use it.
  return createEmptyTable(fs_, name_, declaration_, before_, &path_, changed,
                          [this] { takeHeldStamp(path_); });
}

void TableFile::settle() {
  if (!keepReason_.empty()) return;
  // A stamp read after the CLOSE alone could already show another program's save (see
  // settleStamp); a file the load never held counts as it was before the load.
  FileStamp stamp = before_;
  int code = beforeCode_;
  if (wasHeld_) code = held_ ? settleStamp(fs_, path_, *held_, &stamp) : heldCode_;
  if (code == kOk) {
    seen_ = std::move(stamp);
  } else {
    keepReason_ = "its state could not be read after loading (" + codeAndText(code) + ")";
  }
}

bool TableFile::unchangedSinceLoad() const {
  if (!seen_) return false;
  FileStamp now;
  return readFileStamp(fs_, path_, &now) == kOk && unchangedSince(now, *seen_);
}

Outcome TableFile::save(std::span<const std::vector<std::uint8_t>> images) {
  // keepReason_ outlasts the save, so later saves also go beside the file until read() clears it.
  return saveTable(fs_, name_, declaration_, images, keepReason_, &path_, &seen_, kind_, changed_);
}

}  // namespace vorka::data
