// Generated script chains run in a real Quake engine (darkplaces-server): the engine executes
// every file of each chain and prints exactly the rows the files hold, frame after frame, in
// order. How the engine reads the files and prints their bytes is set out in engine_transcript.h;
// the expected output here is worked out from the generated files by those rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/default_font.h"
#include "data/script_folders.h"
#include "generation/generate.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "tests/engine/engine_transcript.h"
#include "tests/engine/quake_engine.h"
#include "tests/support/temp_dir.h"

namespace vorka::engine {
namespace {

// A chain of a few files runs in some 30 milliseconds; this leaves room for a loaded machine.
constexpr std::chrono::seconds kEngineTimeout{20};

bool underCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value(ci);
  return !value.empty() && value != "0" && value != "false";
}

const std::string& quakeEngine() {
  static const std::string engine = findQuakeEngine();
  return engine;
}

std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A byte string shown with its control and high bytes as \xNN.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (quakeEngine().empty()) {
      if (underCi()) {
        FAIL() << "the Quake engine darkplaces-server is not installed (tools/setup installs it); "
                  "CI needs it to run the generated scripts";
      }
      GTEST_SKIP() << "the Quake engine darkplaces-server is not installed (tools/setup installs it)";
    }
    ASSERT_EQ(::mkdir(scriptDir().c_str(), 0755), 0) << scriptDir();
    std::vector<records::LetterRecord> letters;
    ASSERT_EQ(data::defaultFont(&letters), kOk);
    letters_ = records::LetterTable(letters);
  }

  // The id1 folder of the engine's base directory, where the scripts go.
  std::string scriptDir() const { return base_.path() + "/id1/"; }

  // Generates `message` into the script directory with `setup`; returns the scripts written.
  std::vector<std::string> generate(const records::MessageRecord& message, records::SetupRecord setup) {
    EXPECT_LT(scriptDir().size(), 64u) << "the script directory must fit QUAKECFGDIR";
    setup.QUAKECFGDIR = scriptDir();
    const generation::GenerationResult result =
        generation::generateMessageScript(platform::systemFileSystem(), message, setup, letters_, state_);
    EXPECT_EQ(result.code, kOk) << result.text;
    std::vector<std::string> names;
    for (const std::string& path : result.filesWritten) names.push_back(path.substr(path.rfind('/') + 1));
    return names;
  }

  // Runs `firstScript` in the engine and checks that it printed exactly what the files make it
  // print, line by line from its "execing" of the first file; returns that expected run.
  ExpectedRun runAndCompare(const std::string& firstScript) {
    return compareRun(runQuakeEngine(quakeEngine(), base_.path(), firstScript, kEngineTimeout), scriptDir(),
                      firstScript);
  }

  // Checks that `run` printed exactly what the files of `dir` make `firstScript` print.
  ExpectedRun compareRun(const EngineRun& run, const std::string& dir, const std::string& firstScript) {
    ExpectedRun expected = expectedEngineRun(dir, firstScript);
    EXPECT_TRUE(run.started) << run.problem;
    EXPECT_FALSE(run.timedOut) << "the engine ran longer than " << kEngineTimeout.count() << " s";
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    if (!run.started || run.timedOut) return expected;

    std::vector<std::string> actual = outputLines(run.output);
    const std::string first = "execing " + firstScript;
    std::size_t from = 0;
    while (from < actual.size() && actual[from] != first) ++from;
    EXPECT_LT(from, actual.size()) << "the engine never ran " << firstScript << "; its output:\n"
                                   << run.output;
    actual.erase(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(from));

    const std::size_t common = std::min(actual.size(), expected.lines.size());
    std::size_t i = 0;
    while (i < common && actual[i] == expected.lines[i].text) ++i;
    if (i < common) {
      ADD_FAILURE() << "output line " << i + 1 << " (" << expected.lines[i].where
                    << "): the engine printed \"" << shown(actual[i]) << "\", the files hold \""
                    << shown(expected.lines[i].text) << "\"";
    } else if (actual.size() != expected.lines.size()) {
      ADD_FAILURE() << "the engine printed " << actual.size() << " lines from " << first
                    << ", the files make " << expected.lines.size() << "; the first line past the shorter: \""
                    << shown(i < actual.size() ? actual[i] : expected.lines[i].text) << "\"";
    }
    return expected;
  }

  testing::TempDir base_;
  records::LetterTable letters_;
  generation::GenerationState state_;
};

struct ChainCase {
  std::string name;
  int effect;
  int exitScroll;
  std::string text = "HI QUAKE";  // two lines on a chat line of 7 characters
  bool anonymous = false;
  bool quakeI = false;
  int maxLinesPerScript = 150;  // the setup's default
  std::string script = "BANNER.CFG";
  std::size_t leastScripts = 1;  // a chain case must really make a chain
};

std::vector<ChainCase> chainCases() {
  std::vector<ChainCase> cases;
  for (int effect = 1; effect <= 5; ++effect) {
    for (int exitScroll = 1; exitScroll <= 5; ++exitScroll) {
      cases.push_back({.name = "Effect" + std::to_string(effect) + "Exit" + std::to_string(exitScroll),
                       .effect = effect,
                       .exitScroll = exitScroll});
    }
  }
  cases.push_back({.name = "Anonymous", .effect = 4, .exitScroll = 5, .anonymous = true});
  cases.push_back({.name = "QuakeI", .effect = 3, .exitScroll = 2, .quakeI = true});
  cases.push_back(
      {.name = "AnonymousQuakeI", .effect = 1, .exitScroll = 4, .anonymous = true, .quakeI = true});
  cases.push_back({.name = "ContinuationChain",
                   .effect = 4,
                   .exitScroll = 3,
                   .text = "VORKA",
                   .maxLinesPerScript = 5,
                   .leastScripts = 10});
  cases.push_back({.name = "ContinuationChainWithoutDot",
                   .effect = 2,
                   .exitScroll = 1,
                   .text = "GO",
                   .maxLinesPerScript = 12,
                   .script = "GO",
                   .leastScripts = 5});
  return cases;
}

// Names the case in test output instead of its bytes.
void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

class EngineChainTest : public EngineTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(EngineChainTest, EngineRunsEveryFileAndPrintsEveryFrame) {
  const ChainCase& c = GetParam();
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = c.text;
  message.SCRIPTNAME = c.script;
  message.SCROLLDIRECTION = static_cast<std::uint8_t>(c.effect);
  message.FULLLINESCROLL = static_cast<std::uint8_t>(c.exitScroll);
  message.ANONYMOUS = c.anonymous ? 1 : 0;
  message.OLDQUAKE = c.quakeI ? 1 : 0;
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  setup.MAXLINESPERSCRIPT = static_cast<std::int16_t>(c.maxLinesPerScript);

  const std::vector<std::string> scripts = generate(message, setup);
  ASSERT_GE(scripts.size(), c.leastScripts);
  const ExpectedRun expected = runAndCompare(scripts.front());
  EXPECT_EQ(expected.filesRun, scripts) << "the EXEC lines do not run the chain generation wrote";
  EXPECT_GT(expected.sayCommands, 0);

  // The banner shows: some SAY prints ink, unless the carriage return of an anonymous message cut
  // every row off its SAY.
  bool ink = false;
  for (const PrintedLine& line : expected.lines) {
    ink = ink || (line.text.starts_with("<UNNAMED> ") && line.text.find('#') != std::string::npos);
  }
  EXPECT_EQ(ink, !c.anonymous);
}

INSTANTIATE_TEST_SUITE_P(Chains, EngineChainTest, ::testing::ValuesIn(chainCases()),
                         [](const ::testing::TestParamInfo<ChainCase>& p) { return p.param.name; });

// The first frame of a still banner, drawn from the default font's H and I with the default
// message character 11, which the engine prints as "#".
TEST_F(EngineTest, FirstFrameSpellsTheText) {
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = "HI";
  message.SCRIPTNAME = "HI.CFG";
  const std::vector<std::string> scripts = generate(message, records::SetupRecord::setupDefaults());
  ASSERT_EQ(scripts, std::vector<std::string>{"HI.CFG"});
  const ExpectedRun expected = runAndCompare("HI.CFG");
  ASSERT_GE(expected.lines.size(), 5u);
  const std::vector<std::string> frame = {expected.lines[1].text, expected.lines[2].text,
                                          expected.lines[3].text, expected.lines[4].text};
  EXPECT_EQ(frame, (std::vector<std::string>{"<UNNAMED> # # #", "<UNNAMED> ### #", "<UNNAMED> # # #",
                                             "<UNNAMED> # # #"}));
}

// A player's first start: the setup's default script folder is the one found under the home
// directory, darkplaces' ~/.darkplaces/id1/, and a script generated there runs with "+exec
// HI.CFG" alone: the engine is given no path to the folder, and its base directory holds no
// script.
TEST_F(EngineTest, ScriptInTheFoundDefaultFolderRunsWithoutAPath) {
  const std::string home = base_.path() + "/home";
  ASSERT_EQ(platform::systemFileSystem().createDirectory(home + "/.darkplaces/id1"), kOk);
  const data::ScriptFolderDefault folder = data::defaultScriptFolder(platform::systemFileSystem(), home);
  ASSERT_TRUE(folder.found);
  ASSERT_EQ(folder.folder, home + "/.darkplaces/id1/");
  ASSERT_LE(folder.folder.size(), data::kMaxScriptFolderLength);

  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = "HI";
  message.SCRIPTNAME = "HI.CFG";
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  setup.QUAKECFGDIR = folder.folder;
  ASSERT_EQ(
      generation::generateMessageScript(platform::systemFileSystem(), message, setup, letters_, state_).code,
      kOk);
  const ExpectedRun expected =
      compareRun(runQuakeEngineAtHome(quakeEngine(), base_.path(), home, "HI.CFG", kEngineTimeout),
                 folder.folder, "HI.CFG");
  EXPECT_EQ(expected.filesRun, std::vector<std::string>{"HI.CFG"});
  EXPECT_GT(expected.sayCommands, 0);
}

// Every message character the program accepts, in SAY lines with and without their closing
// quote, printed as engine_transcript.h says: one engine run over a script that EXECs all of them.
TEST_F(EngineTest, EveryMessageCharacterPrintsAsTheCharacterTableSays) {
  std::string all;
  for (int c = 1; c <= 255; ++c) {
    if (c == 10) continue;  // refused: a line feed would end the SAY line in every engine
    for (const int quakeI : {0, 1}) {
      char name[16];
      std::snprintf(name, sizeof name, "%c%03d.CFG", quakeI ? 'Q' : 'C', c);
      records::MessageRecord message = records::MessageRecord::newMessageDefaults();
      message.MESSAGETEXT = "TI";  // rows with blanks in front, inside and none at the end
      message.SCRIPTNAME = name;
      message.MESSAGECHAR = static_cast<std::uint8_t>(c);
      message.OLDQUAKE = static_cast<std::uint8_t>(quakeI);
      message.SCROLLDELAY = 1;
      message.ROWDELAY = 1;
      ASSERT_EQ(generate(message, records::SetupRecord::setupDefaults()), std::vector<std::string>{name});
      all += "EXEC " + std::string(name) + "\r\n";
    }
  }
  testing::writeFile(scriptDir() + "ALL.CFG", all);
  const ExpectedRun expected = runAndCompare("ALL.CFG");
  EXPECT_EQ(expected.filesRun.size(), 1u + 2u * 254u);
}

}  // namespace
}  // namespace vorka::engine
