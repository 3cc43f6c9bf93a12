// Reading the JSON-lines files that vorka-cli commands take: the whole file through the file
// system layer, then its records, with refusals that name the file.
#pragma once

#include <string>
#include <vector>

#include "cli/json_lines.h"
#include "platform/file_system.h"

namespace vorka::cli {

// The whole content of the file at `path` (a native path). Gives an error code.
[[nodiscard]] int readWholeFile(platform::FileSystem& fs, const std::string& path, std::string* bytes);

// Every record of the JSON-lines file at `path`. On failure *error reads "<path>: ..." with the
// code and text of a file error or the line and field of a refused record.
template <typename Record>
[[nodiscard]] bool loadRecords(platform::FileSystem& fs, const std::string& path,
                               std::vector<Record>* records, std::string* error);

// The one record of a file that must hold exactly one.
template <typename Record>
[[nodiscard]] bool loadOneRecord(platform::FileSystem& fs, const std::string& path, Record* record,
                                 std::string* error);

}  // namespace vorka::cli
