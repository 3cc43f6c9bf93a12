// Reading a whole table of a data file in file order (the message list, the setup record, a
// font), telling apart a file that could not be opened from one whose reading broke off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "tps/declaration.h"

namespace vorka::data {

enum class ReadEnd : std::uint8_t {
  kComplete,   // every record was read (code 0)
  kNotOpened,  // OPEN failed (code: its code); nothing was read
  kBrokenOff,  // a NEXT failed with another code than the end of the table (code: its code)
  kOverLimit,  // more records than the limit: the first `limit` were read (code 0)
};

struct TableRead {
  int code = 0;
  ReadEnd end = ReadEnd::kComplete;
  std::string file;  // full path once the name was resolved, else the name as given
  std::size_t records = 0;
  // The file was opened for reading only, because write access to it was refused (a read-only
  // file or medium): the records are all there, but nothing can be saved to it.
  bool readOnly = false;
  // The file is damaged (code 90, end kBrokenOff): the records are every one that could still be
  // read, from every page that could be (see tps::salvageTable), in file order.
  bool salvaged = false;
  // With `salvaged`: how many records could not be read, when the file still tells its count.
  std::optional<std::size_t> unread;
};

// Opens the table of `name` with the system's access mode (read and write, deny write), SET, and
// hands each record's image (the record buffer) to `take` in file order, at most `limit` records;
// then CLOSE. The record images are only valid during the call of `take`. `whileHeld`, when
// given, runs once the reading has ended and before the CLOSE, with the file's full path, when
// the file was opened: the file is still open denying write to every other open, so it is as the
// reading found it (see settleStamp).
// A file to which write access is refused is opened for reading only (still denying write) and
// read the same way (readOnly). A file found damaged, by OPEN or by a NEXT, is salvaged once it
// is closed: the records of every page that can still be read follow the ones NEXT delivered, in
// file order (salvaged; end kBrokenOff, code 90). An OPEN that failed so counts as opened only
// when the salvage finds the table.
TableRead readTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                    const std::function<void(std::span<const std::uint8_t>)>& take,
                    std::size_t limit = std::numeric_limits<std::size_t>::max(),
                    const std::function<void(const std::string& path)>& whileHeld = {});

}  // namespace vorka::data
