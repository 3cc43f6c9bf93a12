/*
 * Runs the test program again as its own child: childCommand puts the flag and a registered name
 * before the arguments, and runChildMain finds that name in the new process and calls its
 * function.
 */
#include "tests/support/child_mode.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "tests/support/child_process.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace vorka::testing {
namespace {

constexpr const char* kChildFlag = "--child";

// Built on first call, so registrations made during static initialization find a constructed map.
std::map<std::string, ChildMain>& childMains() {
  static std::map<std::string, ChildMain> mains;
  return mains;
}

}  // namespace

bool registerChildMain(const char* name, ChildMain main) {
  childMains()[name] = main;
  return true;
}

std::vector<std::string> childCommand(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> command{thisProgram(), kChildFlag, name};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

bool runChildMain(int argc, char** argv, int* exitCode) {
  // False leaves exitCode unset; an unknown name still returns true, with code 2.
  if (argc < 3 || std::strcmp(argv[1], kChildFlag) != 0) return false;
#ifdef _WIN32
  // Text mode would turn each "\n" into "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const auto found = childMains().find(argv[2]);
  if (found == childMains().end()) {
    std::fprintf(stderr, "no child function %s\n", argv[2]);
    *exitCode = 2;
    return true;
  }
  *exitCode = found->second(std::vector<std::string>(argv + 3, argv + argc));
  return true;
}

void tellParent(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  // A piped stdout is buffered, so an unflushed line could stay here while the child waits.
  std::fflush(stdout);
}

void waitForParent() {
  // Input is discarded; only end of file or a read error ends the wait.
  while (std::getchar() != EOF) {
  }
}

}  // namespace vorka::testing
