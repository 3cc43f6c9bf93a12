#include "tests/support/cli_run.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace vorka::testing {

std::string cliPath() {
  if (const char* fromTest = std::getenv("VORKA_CLI")) return fromTest;
#ifdef _WIN32
  return VORKA_BINARY_DIR "/cli/vorka-cli.exe";
#else
  return VORKA_BINARY_DIR "/cli/vorka-cli";
#endif
}

CliRun runCli(const std::vector<std::string>& arguments, const std::string& directory) {
  // Its output goes to files of a directory of its own, so that the test's directory holds only
  // what the program wrote there.
  const TempDir captured;
  std::vector<std::string> argv{cliPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Finished finished =
      runToEnd(argv, std::chrono::minutes(2), {directory, captured.file("stdout"), captured.file("stderr")});
  CliRun run;
  run.signal = finished.signal;
  run.exit = finished.exited ? finished.status : -1;
  run.out = readFile(captured.file("stdout"));
  run.err = readFile(captured.file("stderr"));
#ifdef _WIN32
  // Standard error is a text stream, which ends its lines with CR LF on Windows; the bytes of
  // standard output are the tests' business.
  for (std::size_t at = run.err.find("\r\n"); at != std::string::npos; at = run.err.find("\r\n", at))
    run.err.erase(at, 1);
#endif
  return run;
}

CliRun runCli(const std::string& words, const std::string& directory) {
  std::vector<std::string> arguments;
  std::istringstream in(words);
  for (std::string word; in >> word;) arguments.push_back(word);
  return runCli(arguments, directory);
}

}  // namespace vorka::testing
