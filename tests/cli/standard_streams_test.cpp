// vorka-cli's standard input and output carry bytes unchanged, on Windows as on Linux: what a
// pipe holds is what a file holds, with no line ends turned into CR LF and no end at a Ctrl-Z.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_dir.h"

namespace vorka::testing {
namespace {

constexpr auto kTimeout = std::chrono::minutes(2);
const std::string kMessage =
    R"({"MTB:MESSAGETEXT": "HI", "MTB:SCRIPTNAME": "HI.CFG", "MTB:MESSAGECHAR": 42})";

// Runs `import --kind message VORKA.TPS -` in `dir` with `lines` on its standard input.
Finished importFromInput(const TempDir& dir, const std::vector<std::string>& lines) {
  ChildProcess cli({cliPath(), "import", "--kind", "message", "VORKA.TPS", "-"}, {dir.path(), "", ""});
  for (const std::string& line : lines) EXPECT_TRUE(cli.send(line));
  return cli.finish(kTimeout);
}

TEST(StandardStreams, InputIsReadToItsEndWhateverItsBytes) {
  {
    // A Ctrl-Z ends a text-mode input on Windows; here it is a line like any other, and refused.
    TempDir dir;
    const Finished run = importFromInput(dir, {kMessage, "\x1a"});
    EXPECT_TRUE(run.exited && run.status == 1) << run.status;
    EXPECT_FALSE(std::filesystem::exists(dir.file("VORKA.TPS")));
  }
  TempDir dir;
  const Finished run = importFromInput(dir, {kMessage});
  ASSERT_TRUE(run.exited && run.status == 0) << run.status;
  const CliRun list = runCli("list", dir.path());
  EXPECT_EQ(list.exit, 0);
  EXPECT_EQ(list.out, "1\tHI.CFG\tNo Scroll\tHI\n");
}

TEST(StandardStreams, OutputHoldsWhatAFileHolds) {
  TempDir dir;
  ASSERT_EQ(importFromInput(dir, {kMessage}).status, 0);
  for (const std::string command : {"dump VORKA.TPS", "font-export DEFFONT.FNT"}) {
    const CliRun piped = runCli(command, dir.path());
    const CliRun written = runCli(command + " out.txt", dir.path());
    ASSERT_EQ(piped.exit, 0) << command << ": " << piped.err;
    ASSERT_EQ(written.exit, 0) << command << ": " << written.err;
    EXPECT_EQ(piped.out, readFile(dir.file("out.txt"))) << command;
    EXPECT_EQ(piped.out.find('\r'), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace vorka::testing
