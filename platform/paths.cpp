// Name conversions: Windows-style names of the records to native paths, and full paths.
#include "platform/paths.h"

#include <algorithm>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"

namespace vorka::platform {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool startsWithDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0]);
}

std::size_t nextSeparator(std::string_view path, std::size_t from) {
  while (from < path.size() && !isPathSeparator(path[from])) ++from;
  return from;
}

// The length of the root that starts `path`: 1 for "/"; on Windows 3 for "C:\", 2 for a drive
// without a root ("C:"), and "\\server\share\" whole for a network name; 0 for a relative path.
std::size_t rootLength(std::string_view path) {
  if constexpr (kWindows) {
    if (startsWithDrive(path)) return path.size() > 2 && isPathSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1])) {
      const std::size_t server = nextSeparator(path, 2);
      const std::size_t share = nextSeparator(path, server + 1);
      return std::min(path.size(), share + 1);
    }
  }
  return !path.empty() && isPathSeparator(path[0]) ? 1 : 0;
}

// The separator with which components of `path` are joined: the first one it holds.
char separatorOf(std::string_view path) {
  for (char c : path) {
    if (isPathSeparator(c)) return c;
  }
  return kWindows ? '\\' : '/';
}

std::string joinedComponents(std::string_view path, bool foldParents) {
  const char separator = separatorOf(path);
  const std::size_t root = rootLength(path);
  std::string folded(path.substr(0, root));
  if (folded.empty() || !isPathSeparator(folded.back())) folded += separator;
  std::vector<std::string_view> parts;
  std::size_t start = root;
  while (start <= path.size()) {
    const std::size_t end = nextSeparator(path, start);
    std::string_view part = path.substr(start, end - start);
    if (part == ".." && foldParents) {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) folded += separator;
    folded += parts[i];
  }
  if (!parts.empty() && isPathSeparator(path.back())) folded += separator;
  return folded;
}

// `name` (relative) after `directory`, joined with the directory's separator unless the directory
// ends with one: "/" and "C:\" joined with a second separator would start a network name on
// Windows ("//VORKA.TPS").
std::string joined(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!name.empty()) {
    if (path.empty() || !isPathSeparator(path.back())) path += separatorOf(directory);
    path += name;
  }
  return path;
}

}  // namespace

bool isPathSeparator(char c) {
  return c == '/' || (kWindows && c == '\\');
}

std::string slashSeparated(std::string_view name) {
  if (startsWithDrive(name)) name.remove_prefix(2);
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string nativePath(std::string_view name) {
  // Windows takes the records' names as they are: not a byte of them is changed.
  if constexpr (kWindows) return std::string(name);
  return slashSeparated(name);
}

std::string foldPath(std::string_view path) {
  return joinedComponents(path, true);
}

std::string cleanPath(std::string_view path) {
  return joinedComponents(path, false);
}

std::string parentDirectory(std::string_view path) {
  const std::size_t root = rootLength(path);
  std::size_t slash = path.size();
  while (slash > root && !isPathSeparator(path[slash - 1])) --slash;
  if (slash <= root) return std::string(path.substr(0, root));
  return std::string(path.substr(0, slash - 1));
}

int fullPath(FileSystem& fs, std::string_view name, std::string* path) {
  const std::size_t root = rootLength(name);
  const bool driveOnly = kWindows && root == 2;  // "D:name": relative to the current directory of D:
  if (root > 0 && !driveOnly && !(kWindows && root == 1)) {
    *path = cleanPath(name);
    return kOk;
  }
  std::string current;
  if (int code = fs.currentDirectory(&current); code != kOk) return code;
  if (root == 1) {
    // "\name" on Windows: the root of the current directory's drive.
    *path =
        cleanPath(startsWithDrive(current) ? current.substr(0, 2) + std::string(name) : std::string(name));
    return kOk;
  }
  if (driveOnly) {
#ifdef _WIN32
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (!startsWithDrive(current) || upper(current[0]) != upper(name[0])) current = driveDirectory(name[0]);
#endif
    name.remove_prefix(2);
  }
  *path = cleanPath(joined(current, name));
  return kOk;
}

}  // namespace vorka::platform
