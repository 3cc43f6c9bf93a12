// Where scripts go when the user has not said: the folder from which an installed Quake engine
// runs "exec NAME", found in the user's home directory, or a folder of the program's own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vorka::data {

// A script name has at most 12 characters and a script file name at most 64: a folder (with its
// trailing separator) longer than this leaves no room for the longest script name.
inline constexpr std::size_t kMaxScriptFolderLength = 52;

// The script folders of the Linux Quake engines this program knows, relative to the home
// directory, each ending in a slash, in the order they are tried.
std::span<const std::string_view> knownScriptFolders();

struct ScriptFolderDefault {
  std::string folder;  // native, ending in "/"
  bool found = false;  // false: no engine's folder exists and `folder` is the program's own
};

// The first known script folder that exists under `home`; without one, the program's own
// "~/.local/share/vorka/scripts/" (which may not exist yet). `home` is native, without a trailing
// slash; an empty home finds nothing and gives an empty folder. On Windows the setup's default
// "C:\GAMES\QUAKE\ID1\" whatever `home` is, found when it exists and the program's own otherwise.
ScriptFolderDefault defaultScriptFolder(platform::FileSystem& fs, std::string_view home);

// The program's own script folder under `home`.
std::string ownScriptFolder(std::string_view home);

}  // namespace vorka::data
