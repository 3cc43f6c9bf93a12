// Name conversions: Windows-style names of the records to native paths, and full paths.
#include "platform/paths.h"

#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"

namespace vorka::platform {

std::string nativePath(std::string_view name) {
  // Drops one ASCII letter and its colon: "C:\a\b" becomes "/a/b", but "C:a" becomes the relative
  // "a".
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

namespace {

std::string joinedComponents(std::string_view path, bool foldParents) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == ".." && foldParents) {
      // At the root there is nothing to pop, so "/../a" folds to "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string folded;
  for (std::string_view part : parts) {
    folded += '/';
    folded += part;
  }
  // Also covers an empty path, for which the back() below would be undefined.
  if (folded.empty()) return "/";
  // Looks at the raw last character: "/a/b/" keeps its slash, while "/a/." gives "/a".
  if (path.back() == '/') folded += '/';
  return folded;
}

}  // namespace

std::string foldPath(std::string_view path) {
  return joinedComponents(path, true);
}

std::string cleanPath(std::string_view path) {
  return joinedComponents(path, false);
}

std::string parentDirectory(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return "";
  // The substr below would give "" here, which stands for the current directory instead of the
  // root.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

int fullPath(FileSystem& fs, std::string_view name, std::string* path) {
  if (!name.empty() && name.front() == '/') {
    *path = cleanPath(name);
    return kOk;
  }
  std::string current;
  if (int code = fs.currentDirectory(&current); code != kOk) return code;
  if (!name.empty()) {
    // In the root this makes "//a", which cleanPath() reduces to "/a"; an empty name yields the
    // current directory itself.
    current += '/';
    current += name;
  }
  *path = cleanPath(current);
  return kOk;
}

}  // namespace vorka::platform
