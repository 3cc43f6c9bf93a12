// vorka-cli check: the structural checker run over TPS files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vorka::cli {

// Checks each file (a TPS file name, resolved as the program resolves its names) as a normally
// closed file and prints every violation as "<path>: <violation>", one a line, to `out`; a file
// that cannot be opened or read is reported as "<path>: <code> <text>" to `err`. Nothing is
// written to any file. Returns 0 only when every file is sound, kExitFailure otherwise.
int runCheck(platform::FileSystem& fs, const std::vector<std::string>& files, std::ostream& out,
             std::ostream& err);

}  // namespace vorka::cli
