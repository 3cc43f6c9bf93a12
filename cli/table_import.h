// Writing a whole table from the command line (import, font-import) without losing what the
// user did not ask to lose.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_rewrite.h"
#include "platform/file_system.h"
#include "tps/declaration.h"

namespace vorka::cli {

struct TableImport {
  std::string_view name;  // the TPS file name ("FILE\!TABLE" selects a table)
  const tps::Declaration* declaration;
  std::string_view kind;    // what the records are: "message", "setup", "letter"
  bool allowEmpty = false;  // an empty input may replace a table that holds records
};

// The byte images of `records`, in their order.
template <typename Record>
std::vector<std::vector<std::uint8_t>> imagesOf(const std::vector<Record>& records) {
  std::vector<std::vector<std::uint8_t>> images;
  images.reserve(records.size());
  for (const Record& record : records) {
    const auto image = record.toBytes();
    images.emplace_back(image.begin(), image.end());
  }
  return images;
}

// The table of the file := `images` in their order, as one commit (data::rewriteTable), unless
// that would lose what the user did not ask to lose. Refused, with the file left byte for byte as
// it was and the reason written to `err`:
//  - the table exists with another declaration (another kind's records, or a foreign layout);
//  - `images` is empty while the table holds records, unless `allowEmpty`;
//  - the file cannot be opened as it stands (damaged, locked, not a TPS file);
//  - another program changed the file between that look and the rewrite.
// A failure of the rewrite says what failed and what the file holds now. Returns 0 with *path
// := the file's full path, or kExitFailure.
int importTable(platform::FileSystem& fs, const TableImport& request, data::RecordImages images,
                std::string* path, std::ostream& err);

}  // namespace vorka::cli
