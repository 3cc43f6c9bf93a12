#include "data/script_folders.h"

#include <array>

namespace vorka::data {
namespace {

// darkplaces reads exec scripts from ~/.darkplaces/id1/ whatever -basedir says. Quakespasm and
// ezQuake, as Debian builds them, keep no folder in the home directory: they read id1/ of the
// directory they are started in (or of -basedir), which cannot be found from here.
constexpr std::array<std::string_view, 1> kKnownFolders = {".darkplaces/id1/"};

// `home` with the slash that joins it to a relative folder ("/" alone stays "/").
std::string homePrefix(std::string_view home) {
  std::string prefix(home);
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  return prefix;
}

}  // namespace

std::span<const std::string_view> knownScriptFolders() {
  return kKnownFolders;
}

std::string ownScriptFolder(std::string_view home) {
  return homePrefix(home) + ".local/share/vorka/scripts/";
}

ScriptFolderDefault defaultScriptFolder(platform::FileSystem& fs, std::string_view home) {
  if (home.empty()) return {};
  for (const std::string_view known : kKnownFolders) {
    std::string folder = homePrefix(home) + std::string(known);
    if (fs.isDirectory(folder)) return {std::move(folder), true};
  }
  return {ownScriptFolder(home), false};
}

}  // namespace vorka::data
