#include "data/script_folders.h"

#include <array>

#include "records/records.h"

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
#ifdef _WIN32
  // On Windows the setup's own default, "C:\GAMES\QUAKE\ID1\", is a real folder: the one the
  // game's installations use. When it is missing it is the program's own, made on the first save.
  (void)home;
  std::string folder(records::SetupRecord::setupDefaults().QUAKECFGDIR.clipped());
  const bool found = fs.isDirectory(folder);
  return {std::move(folder), found};
#else
  if (home.empty()) return {};
  for (const std::string_view known : kKnownFolders) {
    std::string folder = homePrefix(home) + std::string(known);
    if (fs.isDirectory(folder)) return {std::move(folder), true};
  }
  return {ownScriptFolder(home), false};
#endif
}

}  // namespace vorka::data
