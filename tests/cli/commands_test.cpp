/*
 * Checks message generation and text preview from input files to exact output. A case fills an
 * Inputs, writeInputs lays it out in a temporary directory, and the returned paths go either to
 * the built program through runBinary or straight to runGenerate when file faults must be
 * injected. Results are judged by exit status, both output streams and the script files that
 * scripts() reads back. Errors from the binary start with "vorka-cli: " while those written by
 * runGenerate and runPreview do not, so the expected texts depend on the route.
 */
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_dir.h"

namespace vorka::cli {
namespace {

using testing::CliRun;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The worked example font: H in columns 1 to 3 (X in 1 and 3, and in 2 on row 2), I in column 2.
constexpr std::string_view kFont =
    R"({"FF:LETTER": "I", "FF:STARTCOL": 2, "FF:ENDCOL": 2, "FF:ROW1": " X", "FF:ROW2": " X", "FF:ROW3": " X", "FF:ROW4": " X"})"
    "\n"
    R"({"FF:LETTER": "H", "FF:STARTCOL": 1, "FF:ENDCOL": 3, "FF:ROW1": "X X", "FF:ROW2": "XXX", "FF:ROW3": "X X", "FF:ROW4": "X X"})"
    "\n";
// The row delay of 2 becomes the "WAIT;WAIT" line of the expected scripts, and character 42 is the
// '*' that replaces each X of the font.
constexpr std::string_view kMessage =
    R"({"MTB:MESSAGETEXT": "HI", "MTB:SCRIPTNAME": "HI.CFG", "MTB:ROWDELAY": 2, "MTB:MESSAGECHAR": 42})";

// The input files of one generate call in `dir`, the scripts going to `dir`/quake/.
struct Inputs {
  std::string message = std::string(kMessage);
  std::string setupFields;  // extra fields of the setup object, each followed by ", "
  std::string font = std::string(kFont);
  // Must end with a separator, because the script name is appended to it directly.
  std::string scriptDirectory = "quake/";
};

// `text` as a JSON string, for the paths of Windows with their backslashes.
std::string jsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Creates quake/ whatever scriptDirectory says, so a test that names another directory gets one
// that does not exist. The message gains a final newline here, but the font is written as given,
// so line numbers in font errors can be counted from the string itself.
GenerateArguments writeInputs(const TempDir& dir, const Inputs& inputs) {
  std::filesystem::create_directory(dir.file("quake"));
  writeFile(dir.file("message.jsonl"), inputs.message + "\n");
  writeFile(dir.file("setup.jsonl"), "{" + inputs.setupFields + "\"CFG:QUAKECFGDIR\": " +
                                         jsonString(dir.file(inputs.scriptDirectory)) + "}\n");
  writeFile(dir.file("font.jsonl"), inputs.font);
  return {dir.file("message.jsonl"), dir.file("setup.jsonl"), dir.file("font.jsonl")};
}

// Runs the built vorka-cli as a separate process.
CliRun runBinary(const GenerateArguments& a) {
  return testing::runCli(
      {"generate", "--message", a.messageFile, "--setup", a.setupFile, "--font", a.fontFile});
}

// Keyed by file name because directory iteration has no fixed order. Comparing the whole map also
// catches a script that should not be there.
std::map<std::string, std::string> scripts(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("quake"))) {
    files[entry.path().filename().string()] = readFile(entry.path().string());
  }
  return files;
}

TEST(GenerateCommand, WritesTheScriptsAndPrintsWhereTheMessageWasSaved) {
  const std::string h = "SAY \"* *\r\nSAY \"***\r\nSAY \"* *\r\nSAY \"* *\r\n";
  const std::string i = "SAY \"*\r\nSAY \"*\r\nSAY \"*\r\nSAY \"*\r\n";
  const struct {
    std::string setupFields;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"", {{"HI.CFG", "SAY \"* * *\r\nSAY \"*** *\r\nSAY \"* * *\r\nSAY \"* * *\r\nWAIT;WAIT\r\n"}}},
      // One character a line and five lines a script: the second SAY group ends the first script.
      {R"("CFG:NAMELENGTH": 28, "CFG:MAXLINESPERSCRIPT": 5, )",
       {{"HI.CFG", h + "WAIT;WAIT\r\n" + i + "EXEC HI.001\r\n"}, {"HI.001", "WAIT;WAIT\r\n"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Inputs inputs;
    inputs.setupFields = c.setupFields;
    const CliRun run = runBinary(writeInputs(dir, inputs));
    EXPECT_EQ(run.exit, 0) << run.err;
    // A chained message is reported by its first script alone; HI.001 is not mentioned.
    EXPECT_EQ(run.out, "The Message has been saved to " + dir.file("quake/") + "HI.CFG\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(scripts(dir), c.files);
  }
}

// What the game will make of the scripts goes to standard error: the scripts are written as
// always and the exit status is 0.
TEST(GenerateCommand, WarnsAboutWhatTheGameWillNotRun) {
  TempDir dir;
  Inputs inputs;
  inputs.message =
      R"({"MTB:MESSAGETEXT": "HI!", "MTB:SCRIPTNAME": "HI.CFG", "MTB:SCROLLDIRECTION": 2, "MTB:SCROLLDELAY": 200, "MTB:MESSAGECHAR": 42})";
  // A limit this high keeps the frames in one script. With a scroll delay of 200, the waits of a
  // frame take about 1000 bytes at 5 bytes for "WAIT;", so the script outgrows 8192 bytes.
  inputs.setupFields = R"("CFG:MAXLINESPERSCRIPT": 10000, )";
  const CliRun run = runBinary(writeInputs(dir, inputs));
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "The Message has been saved to " + dir.file("quake/") + "HI.CFG\n");
  const auto size = std::filesystem::file_size(dir.file("quake/HI.CFG"));
  // Stops here if the script is small, since the size warning compared below would then have no
  // ground.
  ASSERT_GT(size, 8192u);
  EXPECT_EQ(run.err,
            "vorka-cli: warning: The script HI.CFG has " + std::to_string(size) +
                " bytes: classic Quake engines run at most 8192 bytes of a script and will not run it "
                "whole. Lower Max Lines Per Script (MAXLINESPERSCRIPT) in the setup.\n"
                "vorka-cli: warning: The font " +
                dir.file("font.jsonl") + " has no glyph for !; each is drawn as a blank.\n");
}

TEST(GenerateCommand, RefusesBadInputAndBadSettingsWritingNothing) {
  const auto setup = [](std::string fields) {
    Inputs inputs;
    inputs.setupFields = std::move(fields);
    return inputs;
  };
  const auto message = [](std::string line) {
    Inputs inputs;
    inputs.message = std::move(line);
    return inputs;
  };
  Inputs badFont;
  badFont.font = std::string(kFont) + "\n{\"FF:ROW5\": \"X\"}\n";
  const struct {
    const char* what;
    Inputs inputs;
    // Setup errors 200 and 201 are reported against the script that would have been written, not
    // against setup.jsonl.
    std::string file;   // in the temporary directory
    std::string error;  // after the file's path
  } cases[] = {
      {"name length", setup(R"("CFG:NAMELENGTH": 40, )"), "quake/HI.CFG",
       ": 200 The setup's name length (NAMELENGTH) is too large"},
      {"never set up", setup(R"("CFG:MAXLINESPERSCRIPT": 0, )"), "quake/HI.CFG",
       ": 201 The setup's maximum lines per script (MAXLINESPERSCRIPT)"},
      {"field out of its type", message(R"({"MTB:SCRIPTNAME": "HI.CFG", "MTB:SCROLLDELAY": 300})"),
       "message.jsonl", R"(: line 1: field "MTB:SCROLLDELAY": 300 does not fit a BYTE)"},
      {"two messages", message("{}\n{}"), "message.jsonl", ": holds 2 records; expected one message record"},
      {"bad font line", badFont, "font.jsonl",
       R"(: line 4: field "FF:ROW5": unknown field of a letter record)"},
      {"script outside", message(R"({"MTB:MESSAGETEXT": "HI", "MTB:SCRIPTNAME": "..\\HI.CFG"})"),
       "quake/../HI.CFG", ": 204 The script name (SCRIPTNAME) must stay inside"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const CliRun run = runBinary(writeInputs(dir, c.inputs));
    EXPECT_EQ(run.exit, kExitFailure) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    const std::string want = "vorka-cli: " + dir.file(c.file) + c.error;
    // Compares the beginning only, as the table leaves out the tail of some messages. If the
    // output is shorter than expected, substr returns what there is and the comparison fails.
    EXPECT_EQ(run.err.substr(0, want.size()), want) << c.what;
    EXPECT_TRUE(scripts(dir).empty()) << c.what;
    // "quake/../HI.CFG" resolves to this path, which scripts() would miss because it looks inside
    // quake/ only.
    EXPECT_FALSE(std::filesystem::exists(dir.file("HI.CFG"))) << c.what;
  }
}

TEST(GenerateCommand, ReportsTheFileThatCouldNotBeWritten) {
  TempDir dir;
  Inputs inputs;
  // writeInputs does not create this directory, so opening the script fails with 3, a missing
  // path, rather than 2, a missing file.
  inputs.scriptDirectory = "missing/";
  CliRun run = runBinary(writeInputs(dir, inputs));
  EXPECT_EQ(run.exit, kExitFailure);
  EXPECT_EQ(run.out, "");
  const std::string failed = "vorka-cli: " + dir.file("missing/HI.CFG") + ": 3 Path Not Found (";
#ifdef _WIN32
  // The reason is the system's own message, which differs between Windows versions and wine.
  EXPECT_TRUE(run.err.starts_with(failed) && run.err.ends_with(")\n")) << run.err;
#else
  EXPECT_EQ(run.err, failed + "No such file or directory)\n");
#endif

  // Reuses the message and setup already written. That setup still names missing/, so getting the
  // font's error here shows that the font is read before the script is opened.
  const GenerateArguments missingFont{dir.file("message.jsonl"), dir.file("setup.jsonl"),
                                      dir.file("none.jsonl")};
  run = runBinary(missingFont);
  EXPECT_EQ(run.exit, kExitFailure);
  EXPECT_EQ(run.err, "vorka-cli: " + dir.file("none.jsonl") + ": 2 File Not Found\n");
}

// A failing file operation is reported with the file it concerns, never as success.
TEST(GenerateCommand, ReportsAFailedFileOperationInsteadOfSuccess) {
  using platform::Call;
  // Splits the message into HI.CFG and HI.001, giving the "second script" case a second file
  // creation to fail.
  const std::string chain = R"("CFG:NAMELENGTH": 28, "CFG:MAXLINESPERSCRIPT": 5, )";
  const struct {
    const char* what;
    std::string setupFields;
    // The generic lambdas below capture nothing, which lets them convert to this plain function
    // pointer.
    void (*inject)(platform::FaultInjectingFileSystem&);
    std::string error;  // after the script directory
  } cases[] = {
      {"force to disk", "", [](auto& fs) { fs.fail(Call::kSync, 1, kInputOutputError); },
       "HI.CFG: 101 Input/Output Error"},
      {"write", "", [](auto& fs) { fs.fail(Call::kWrite, 1, kDiskFull); }, "HI.CFG: 100 Disk Full"},
      {"short write", "", [](auto& fs) { fs.shortWrite(1, 3); }, "HI.CFG: 5 Access Denied"},
      {"second script", chain, [](auto& fs) { fs.fail(Call::kCreate, 2, kAccessDenied); },
       "HI.001: 5 Access Denied"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Inputs inputs;
    inputs.setupFields = c.setupFields;
    const GenerateArguments arguments = writeInputs(dir, inputs);
    // Runs in this process because a fault can be injected only into a file system object passed
    // to runGenerate. The input files were written without going through this wrapper, so they do
    // not use up the call numbers given to fail().
    platform::FaultInjectingFileSystem fs(platform::systemFileSystem());
    c.inject(fs);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runGenerate(fs, arguments, out, err), kExitFailure) << c.what;
    EXPECT_EQ(out.str(), "") << c.what;
    EXPECT_EQ(err.str(), dir.file("quake/") + c.error + "\n") << c.what;
  }
}

TEST(PreviewCommand, DrawsEachLineOfTheLayoutWithVisibleInk) {
  TempDir dir;
  writeFile(dir.file("font.jsonl"),
            std::string(kFont) +
                R"({"FF:LETTER": "Q", "FF:STARTCOL": 1, "FF:ENDCOL": 4, "FF:ROW1": "\u001b[2J",)"
                R"( "FF:ROW2": "\u00b7"})");
  const struct {
    std::string text;
    std::string drawing;
  } cases[] = {
      {"HI", "# # #\n### #\n# # #\n# # #\n"},
      // Seven characters a line: the eighth starts a second line; a missing letter is blank.
      {"IIIIIIIH", "# # # # # # #\n# # # # # # #\n# # # # # # #\n# # # # # # #\n\n# #\n###\n# #\n# #\n"},
      {"?I", "  #\n  #\n  #\n  #\n"},
      {"", ""},
      // Bytes of a glyph that the terminal would take as controls or cannot show.
      {"Q", "?[2J\n?\n\n\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runPreview(platform::systemFileSystem(), c.text, dir.file("font.jsonl"), out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), c.drawing) << c.text;
  }
  std::ostringstream out;
  std::ostringstream err;
  // A missing font is an error for preview, unlike a missing letter, which is drawn blank with
  // status 0.
  EXPECT_EQ(runPreview(platform::systemFileSystem(), "HI", dir.file("none.jsonl"), out, err), kExitFailure);
  EXPECT_EQ(err.str(), dir.file("none.jsonl") + ": 2 File Not Found\n");
}

}  // namespace
}  // namespace vorka::cli
