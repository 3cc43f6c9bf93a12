// Reading a whole table of a data file in file order (the message list, the setup record, a
// font), telling apart a file that could not be opened from one whose reading broke off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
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
};

// Opens the table of `name` with the system's access mode (read and write, deny write), SET, and
// hands each record's image (the record buffer) to `take` in file order, at most `limit` records;
// then CLOSE. The record images are only valid during the call of `take`. `whileHeld`, when
// given, runs once the reading has ended and before the CLOSE, with the file's full path, when
// the file was opened: the file is still open denying write to every other open, so it is as the
// reading found it (see settleStamp).
TableRead readTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                    const std::function<void(std::span<const std::uint8_t>)>& take,
                    std::size_t limit = std::numeric_limits<std::size_t>::max(),
                    const std::function<void(const std::string& path)>& whileHeld = {});

}  // namespace vorka::data
