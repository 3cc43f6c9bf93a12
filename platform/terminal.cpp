/*
 * Queries and configures the standard streams through C library calls, one branch for Windows and
 * one for POSIX.
 */
#include "platform/terminal.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#else
#include <unistd.h>
#endif

namespace vorka::platform {

#ifdef _WIN32

bool standardOutputIsTerminal() {
  // _isatty reports success as some nonzero value, not necessarily 1.
  return _isatty(_fileno(stdout)) != 0;
}

void useBinaryStandardStreams() {
  (void)_setmode(_fileno(stdin), _O_BINARY);
  (void)_setmode(_fileno(stdout), _O_BINARY);
}

#else

bool standardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

void useBinaryStandardStreams() {}

#endif

}  // namespace vorka::platform
