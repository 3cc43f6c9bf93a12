// Writing a whole table of a data file anew (the message list, the setup record, a font): the
// one place where the saves reach the TPS writer, and the choice of a name beside a file that
// must not be overwritten.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tps/declaration.h"

namespace vorka::data {

// Called by rewriteTable once it holds the file: the file is open, denying write to every other
// open (so nothing else can change it until the rewrite ends), and its table is re-created in
// memory; nothing of the rewrite is written yet (only a commit that another program left
// unfinished may have been completed by the open). 0 lets the rewrite go on; any other code ends
// it unwritten (the batch abandoned) and is returned.
using WhenHeld = std::function<int()>;

// Called by rewriteTable once the new table is durable in the file and complete, while the
// rewrite still holds the file (so it is exactly as the rewrite's commit left it); CLOSE follows.
using WhenCommitted = std::function<void()>;

// Record images in order: a list of images, or images of one length laid end to end in one
// buffer (as a reader of many records builds them, without a block of memory per record).
class RecordImages {
 public:
  RecordImages() = default;
  RecordImages(std::span<const std::vector<std::uint8_t>> list) : list_(list), count_(list.size()) {}
  RecordImages(const std::vector<std::vector<std::uint8_t>>& list)
      : RecordImages(std::span<const std::vector<std::uint8_t>>(list)) {}
  // REQUIRES: length > 0; packed.size() a multiple of it.
  RecordImages(std::span<const std::uint8_t> packed, std::size_t length)
      : packed_(packed), length_(length), count_(packed.size() / length) {}

  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] std::span<const std::uint8_t> operator[](std::size_t i) const {
    return length_ == 0 ? std::span<const std::uint8_t>(list_[i]) : packed_.subspan(i * length_, length_);
  }

 private:
  std::span<const std::vector<std::uint8_t>> list_;
  std::span<const std::uint8_t> packed_;
  std::size_t length_ = 0;
  std::size_t count_ = 0;
};

// The table of the TPS file `name` := exactly `images` (each of the declared record length), in
// order, as one commit: the table re-created (the file made when missing; its other tables and its
// record numbering kept), one ADD per image, FLUSH, CLOSE. Every step is checked: the first failure
// ends the rewrite and its code is returned, and the file keeps its old table (a failed ADD
// abandons the batch, so nothing of it is committed) unless the failure came after the commit's
// durable point (see *durable). *file is set to the file's full path (or the name, when it cannot
// be resolved). `whenHeld`, when given, runs right after the re-creation (see WhenHeld).
// *durable (may be null) := whether the new table is durable in the file: always on success, and on
// a failure that came after the commit had made it durable (the commit could not complete the file,
// which the file's next OPEN does, or CLOSE could not cut it after the commit). A commit reported
// failed late counts only when the file's header shows that it got that far.
// `whenCommitted`, when given, runs before the CLOSE once the new table is durable; after a commit
// that failed late only when the rewrite could complete the file itself (see WhenCommitted).
// *complete (may be null) := whether the file is complete when the rewrite ends: on success, and
// after a commit that failed late once the rewrite's own access completed it; otherwise the
// file's next OPEN completes it.
[[nodiscard]] int rewriteTable(platform::FileSystem& fs, std::string_view name,
                               const tps::Declaration& declaration, RecordImages images, std::string* file,
                               const WhenHeld& whenHeld = {}, bool* durable = nullptr,
                               const WhenCommitted& whenCommitted = {}, bool* complete = nullptr);

// A TPS file name beside `name` for a save that must not overwrite the file `name` names:
// "<name>-1", "<name>-2", ... (the default extension follows from the name as usual), the first
// whose file does not exist. Returns 0 and the name and its full path, or the code of a name that
// cannot be resolved; kFileSystemError when 999 such files exist already.
[[nodiscard]] int nameBeside(platform::FileSystem& fs, std::string_view name, std::string* besideName,
                             std::string* besidePath);

}  // namespace vorka::data
