// How the name of a TPS file object becomes a full path and a table name.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vorka::tps {

inline constexpr std::string_view kDefaultTableName = "UNNAMED";
inline constexpr std::size_t kMaxFileNameLength = 259;

struct ResolvedName {
  std::string path;         // full native path
  std::string table;        // upper case; "UNNAMED" unless the name selects one
  std::string displayName;  // for error texts: path, plus "\!" and the table unless "UNNAMED"
};

// Resolves `name` (a fixed text: trailing spaces are not part of it, Windows style allowed):
//  1. "FILE\!TABLE" selects table TABLE (upper-cased) of FILE, unless FILE is an existing
//     directory; otherwise the table is "UNNAMED";
//  2. an empty name or one longer than 259 characters is refused with kInvalidFilename (45);
//  3. the file part becomes a native path (platform::nativePath) made full against the
//     current directory (platform::fullPath);
//  4. a last component without a dot gets ".TPS"; one ending in a dot loses that dot (no
//     extension); one with an extension keeps it.
// Returns 0 or the code of the failure.
[[nodiscard]] int resolveFileName(platform::FileSystem& fs, std::string_view name, ResolvedName* resolved);

}  // namespace vorka::tps
