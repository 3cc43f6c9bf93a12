// The program's start-up and shut-down, in their fixed order: clear the global setup record,
// read the setup (first run: the "Setup file missing." box and the setup window, then read
// again), the About box, then the message table until the user quits, and the list's save.
#pragma once

#include "ui/prompter.h"
#include "ui/storage.h"

namespace vorka::ui {

// Returns when the message table has closed and the message list has been saved.
void runProgram(Storage& storage, Prompter& prompter);

}  // namespace vorka::ui
