// TEST-ONLY: code of a test that runs in a second process. Windows has no fork, so on every system
// the second process is the test program itself, started again with "--child NAME ARGS...": the
// test program's main (test_main.cpp) then runs the function registered under NAME instead of the
// tests and exits with its result. Its standard input and output are the pipes of the
// ChildProcess that started it; standard output is in binary mode.
#pragma once

#include <string>
#include <vector>

namespace vorka::testing {

using ChildMain = int (*)(const std::vector<std::string>& args);

// Registers `main` under `name`, for a namespace-scope initialiser: returns true.
bool registerChildMain(const char* name, ChildMain main);

// The command line that starts this program again running the function of `name` with `args`.
std::vector<std::string> childCommand(const std::string& name, const std::vector<std::string>& args = {});

// When `argv` asks for a child, runs its function, sets *exitCode and returns true (an unknown
// name gives 2); otherwise returns false.
bool runChildMain(int argc, char** argv, int* exitCode);

// For a child: writes `line` and a line end to standard output at once.
void tellParent(const std::string& line);
// For a child: waits until the parent closes the child's standard input.
void waitForParent();

}  // namespace vorka::testing
