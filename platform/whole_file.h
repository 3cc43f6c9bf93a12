// Reading a whole file through the file system interface.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace vorka::platform {

// `bytes` := the whole file at `path`, opened for reading only and read to its end whatever its
// reported length (a pipe, a FIFO, a terminal); kInsufficientMemory, reading nothing, when it is
// longer than `maxLength`.
[[nodiscard]] int readWholeFile(FileSystem& fs, const std::string& path, std::uint64_t maxLength,
                                std::string* bytes);

}  // namespace vorka::platform
