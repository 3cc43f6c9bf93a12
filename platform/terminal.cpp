/*
 * Asks isatty about standard output; an error counts as no terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace vorka::platform {

bool standardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace vorka::platform
