// What the program's standard streams are connected to, and how they carry bytes.
#pragma once

namespace vorka::platform {

// Whether standard output is a terminal (not a file or a pipe), so that cursor movements are
// shown rather than stored.
bool standardOutputIsTerminal();

// Makes standard input and output carry bytes unchanged, so that a file or a pipe holds the same
// bytes on every system. Windows' C library turns "\n" into "\r\n" on output and stops input at a
// Ctrl-Z unless its streams are switched to binary; POSIX streams always carry bytes unchanged.
// Call before anything is read or written.
void useBinaryStandardStreams();

}  // namespace vorka::platform
