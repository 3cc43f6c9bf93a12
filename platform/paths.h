// Lexical path helpers shared by the file systems of this folder (no operating-system calls).
#pragma once

#include <string>
#include <string_view>

namespace vorka::platform {

// `path` (absolute, "/" separated) with empty and "." components dropped and ".." folded into
// its parent ("/.." stays "/"). A trailing slash is kept when `path` has one, except for the root.
// Only right where no component can be a symbolic link (the file system in memory).
[[nodiscard]] std::string foldPath(std::string_view path);

// `path` (absolute, "/" separated) with empty and "." components dropped; ".." stays for the
// operating system to follow, since "link/.." is the parent of the link's target, not the
// directory that holds the link. A trailing slash is kept as by foldPath.
[[nodiscard]] std::string cleanPath(std::string_view path);

// The directory part of `path` without its last component: "/a/b" -> "/a", "/a" -> "/",
// "b" -> "" (the current directory).
[[nodiscard]] std::string parentDirectory(std::string_view path);

}  // namespace vorka::platform
