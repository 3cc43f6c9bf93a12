// A data file's table as one run of the program keeps it: loaded, then saved without destroying
// what the load did not see. The message list and the setup share this sequence; each says in its
// own words what its load found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_stamp.h"
#include "data/outcome.h"
#include "data/table_read.h"
#include "platform/file_system.h"
#include "tps/declaration.h"

namespace vorka::data {

class TableFile {
 public:
  // `kind` names the save's sentences; `changed` is the reason they give when another program
  // changed the file after the load.
  TableFile(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
            SavedFile kind, std::string_view changed);

  // Starts a load: forgets what the last one found, takes the file's stamp before the open, and
  // reads the table as readTable does (at most `limit` records), taking the stamp again while the
  // read still holds the file.
  TableRead read(const std::function<void(std::span<const std::uint8_t>)>& take,
                 std::size_t limit = std::numeric_limits<std::size_t>::max());
  // After a read that found no such table: the table made anew and empty, but only when the file
  // is still as it was before that read (see createEmptyTable, whose *changed and result this
  // returns); the stamp is taken again while the creation holds the file.
  [[nodiscard]] int createEmpty(bool* changed);
  // The load found that the file must not be overwritten, for `reason` ("it is damaged (90 ...)"),
  // which the save's notice gives.
  void keep(std::string reason) { keepReason_ = std::move(reason); }
  // Ends the load. Unless keep() was called, the file is remembered as the load left it (see
  // settleStamp), or as it was before the load when the load never held it; a stamp that cannot
  // be read keeps the file.
  void settle();

  // The table := `images`, in place or beside the file (see saveTable).
  Outcome save(std::span<const std::vector<std::uint8_t>> images);

  // Whether the file still holds what the last load (or save) left in it: false once another
  // program changed it, and for a file that the load kept or whose stamp cannot be read.
  [[nodiscard]] bool unchangedSinceLoad() const;

  const std::string& path() const { return path_; }
  // Whether the load found that the file must not be overwritten (see keep and settle).
  bool kept() const { return !keepReason_.empty(); }

 private:
  void takeHeldStamp(const std::string& path);

  platform::FileSystem& fs_;
  std::string name_;
  const tps::Declaration& declaration_;
  SavedFile kind_;
  std::string changed_;

  std::string path_;               // full path, once resolved
  std::string keepReason_;         // why the file must not be overwritten; empty when it may be
  std::optional<FileStamp> seen_;  // the file as the load (or the last save) left it
  // The stamps of the load under way: before it opened the file, and while it (or the creation)
  // held it.
  FileStamp before_;
  int beforeCode_ = 0;
  bool wasHeld_ = false;
  std::optional<FileStamp> held_;
  int heldCode_ = 0;
};

}  // namespace vorka::data
