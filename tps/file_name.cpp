/*
 * Turns a file object's name into a path and table in one pass: trim, split off the table, add the
 * extension, make the path full. `*resolved` is written only after the last check that can fail.
 */
#include "tps/file_name.h"

#include "platform/errors.h"
#include "platform/paths.h"

namespace vorka::tps {
namespace {

constexpr std::string_view kTableSeparator = "\\!";

std::string_view clipped(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Only a to z change; other bytes stay as they are.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void applyExtension(std::string& path) {
  // The dot search starts after the last separator, so "a.b/c" still becomes "a.b/c.TPS".
  std::size_t lastStart = path.size();
  while (lastStart > 0 && !platform::isPathSeparator(path[lastStart - 1])) --lastStart;
  std::size_t dot = path.find('.', lastStart);
  if (dot == std::string::npos) {
    path += ".TPS";
  } else if (path.size() > lastStart && path.back() == '.') {
    path.pop_back();
  }
}

}  // namespace

int resolveFileName(platform::FileSystem& fs, std::string_view name, ResolvedName* resolved) {
  name = clipped(name);
  if (name.empty() || name.size() > kMaxFileNameLength) return kInvalidFilename;

  std::string_view filePart = name;
  std::string table(kDefaultTableName);
  if (std::size_t at = name.find(kTableSeparator); at != std::string_view::npos) {
    std::string before;
    int code = platform::fullPath(fs, platform::nativePath(name.substr(0, at)), &before);
    // With an existing directory DATA, "DATA\!X" stays whole as a file part. A failed fullPath
    // counts as no directory, so the name is split.
    if (code != kOk || !fs.isDirectory(before)) {
      filePart = name.substr(0, at);
      table = upperCase(name.substr(at + kTableSeparator.size()));
    }
  }
  if (filePart.empty()) return kInvalidFilename;

  std::string native = platform::nativePath(filePart);
  applyExtension(native);
  std::string path;
  if (int code = platform::fullPath(fs, native, &path); code != kOk) return code;

  resolved->path = path;
  resolved->displayName = path;
  // Selecting "unnamed" explicitly displays just the path. This must precede the move that empties
  // `table`.
  if (table != kDefaultTableName) resolved->displayName += std::string(kTableSeparator) + table;
  resolved->table = std::move(table);
  return kOk;
}

}  // namespace vorka::tps
