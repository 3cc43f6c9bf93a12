// TEST-ONLY: the built vorka-cli run as a child process, with what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace vorka::testing {

struct CliRun {
  int signal = 0;  // the signal that ended it, 0 when it exited
  int exit = -1;
  std::string out;
  std::string err;
};

// The built vorka-cli: $VORKA_CLI (set by CTest), else the one in the build tree.
std::string cliPath();

// Runs vorka-cli with `arguments` in `directory` (empty: this process's) and empty input, and
// waits for its end (killing it after two minutes).
CliRun runCli(const std::vector<std::string>& arguments, const std::string& directory = "");
// The same with the arguments of `words` separated by single spaces (none of them holds one).
CliRun runCli(const std::string& words, const std::string& directory = "");

}  // namespace vorka::testing
