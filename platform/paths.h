// Lexical path helpers shared by the file systems of this folder (no operating-system calls).
//
// Native paths are POSIX paths on Linux. On Windows they are Windows paths as the system takes
// them: a drive letter ("C:") is kept, "C:\..." and "\\server\share\..." are absolute, and both
// "\" and "/" separate directories. Where these helpers join components they use the separator
// the path itself uses first ("\" for "C:\GAMES", "/" for "/GAMES"), so that the names the
// system hands out keep the form Windows users read, and "/"-separated paths (the file system
// in memory) keep theirs.
#pragma once

#include <string>
#include <string_view>

namespace vorka::platform {

// Whether `c` separates directories in a native path: "/", and on Windows "\" too.
[[nodiscard]] bool isPathSeparator(char c);

// `path` (absolute) with empty and "." components dropped and ".." folded into its parent
// ("/.." stays "/"). A trailing slash is kept when `path` has one, except for the root.
// Only right where no component can be a symbolic link (the file system in memory).
[[nodiscard]] std::string foldPath(std::string_view path);

// `path` (absolute) with empty and "." components dropped; ".." stays for the operating system
// to follow, since "link/.." is the parent of the link's target, not the directory that holds the
// link. A trailing slash is kept as by foldPath.
[[nodiscard]] std::string cleanPath(std::string_view path);

// The directory part of `path` without its last component: "/a/b" -> "/a", "/a" -> "/",
// "b" -> "" (the current directory); on Windows "C:\a" -> "C:\".
[[nodiscard]] std::string parentDirectory(std::string_view path);

// A name as the records hold it (Windows style) in the "/"-separated form of POSIX paths: a
// backslash becomes a slash and a leading drive letter such as "C:" is dropped. This is
// nativePath on Linux; on Windows the file system in memory, which has one tree and no drives,
// takes its names so.
[[nodiscard]] std::string slashSeparated(std::string_view name);

}  // namespace vorka::platform
