// What the program's standard streams are connected to.
#pragma once

namespace vorka::platform {

// Whether standard output is a terminal (not a file or a pipe), so that cursor movements are
// shown rather than stored.
bool standardOutputIsTerminal();

}  // namespace vorka::platform
