// vorka-cli as the shell runs it: the real binary at the ends of real pipes, FIFOs and
// /dev/stdin, its exit status and its messages, and every refused write leaving each file of the
// directory byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "data/system_declarations.h"
#include "records/records.h"
#include "tests/support/data_files.h"
#include "tests/support/temp_dir.h"

namespace vorka::cli {
namespace {

using records::LetterRecord;
using records::MessageRecord;
using records::SetupRecord;
using vorka::testing::buildDataFile;
using vorka::testing::glyph;
using vorka::testing::readFile;
using vorka::testing::recordImage;
using vorka::testing::TempDir;
using vorka::testing::writeFile;

const std::string kFontSource = std::string(VORKA_SOURCE_DIR) + "/resources/fonts/DEFFONT.txt";

struct ShellRun {
  int exit = -1;
  std::string out;
  std::string err;
};

// Runs `script` with bash in `dir`, "$CLI" naming the built vorka-cli and "$SRC" the default
// font's text. Standard output and error are kept outside `dir`.
ShellRun shell(const TempDir& dir, const std::string& script) {
  static const TempDir captured;
  const char* fromTest = std::getenv("VORKA_CLI");
  const std::string cli = fromTest != nullptr ? fromTest : VORKA_BINARY_DIR "/cli/vorka-cli";
  writeFile(captured.file("script.sh"), script + "\n");
  const std::string command = "cd '" + dir.path() + "' && CLI='" + cli + "' SRC='" + kFontSource +
                              "' bash '" + captured.file("script.sh") + "' >'" + captured.file("out") +
                              "' 2>'" + captured.file("err") + "'";
  const int status = std::system(command.c_str());
  ShellRun run;
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(captured.file("out"));
  run.err = readFile(captured.file("err"));
  return run;
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> contents(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path().string());
  }
  return files;
}

void putFile(const TempDir& dir, const std::string& name, const tps::Bytes& bytes) {
  writeFile(dir.file(name), std::string(bytes.begin(), bytes.end()));
}

MessageRecord message(std::string_view text, std::string_view script) {
  MessageRecord m = MessageRecord::newMessageDefaults();
  m.MESSAGETEXT = text;
  m.SCRIPTNAME = script;
  m.MESSAGECHAR = '*';
  m.ROWDELAY = 2;
  return m;
}

// VORKA.TPS with two messages, SETUP.TPS, BIG.FNT with the letters H and I, JUNK.TPS that is no
// TPS file, all laid out from the format's rules.
void writeDataDirectory(const TempDir& dir) {
  std::filesystem::create_directory(dir.file("quake"));
  SetupRecord setup = SetupRecord::setupDefaults();
  setup.QUAKECFGDIR = dir.file("quake/");
  putFile(dir, "SETUP.TPS", buildDataFile(data::setupDeclaration(), {recordImage(setup)}).bytes);
  putFile(dir, "VORKA.TPS",
          buildDataFile(data::messageDeclaration(),
                        vorka::testing::imagesOf({message("HI", "HI.CFG"), message("IH", "IH.CFG")}))
              .bytes);
  const std::vector<LetterRecord> big = {glyph("I", " X", " X", " X", " X", 2, 2),
                                         glyph("H", "X X", "XXX", "X X", "X X", 1, 3)};
  putFile(dir, "BIG.FNT", buildDataFile(data::fontDeclaration(), vorka::testing::imagesOf(big)).bytes);
  writeFile(dir.file("JUNK.TPS"), std::string(600, 'x'));
}

// However the font text arrives, all of it is read: a pipe, /dev/stdin and a FIFO report no
// length, a process substitution is a pipe under a name, a redirected file does.
TEST(CliPipes, AnInputIsReadToItsEndWhateverItIs) {
  const std::string wrote = "Wrote 69 letters to ";
  const char* scripts[] = {
      R"(cat "$SRC" | "$CLI" font-import /dev/stdin BIG.FNT)",
      R"("$CLI" font-import <(cat "$SRC") BIG.FNT)",
      R"(cat "$SRC" | "$CLI" font-import - BIG.FNT)",
      R"("$CLI" font-import - BIG.FNT <"$SRC")",
      R"(mkfifo fifo && { cat "$SRC" >fifo & } && "$CLI" font-import fifo BIG.FNT)",
      R"("$CLI" font-import "$SRC" BIG.FNT)",
  };
  for (const char* script : scripts) {
    TempDir dir;
    writeDataDirectory(dir);
    const ShellRun run = shell(dir, script);
    EXPECT_EQ(run.exit, 0) << script << ": " << run.err;
    EXPECT_EQ(run.out, wrote + dir.file("BIG.FNT") + "\n") << script;
    const ShellRun exported = shell(dir, R"("$CLI" font-export BIG.FNT)");
    EXPECT_EQ(exported.exit, 0) << script << ": " << exported.err;
    EXPECT_EQ(exported.out, shell(dir, R"("$CLI" font-export DEFFONT.FNT)").out) << script;
  }

  // JSON lines of more than one read's worth (64 KiB) through a pipe.
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 300; ++i)
    lines += R"({"MTB:MESSAGETEXT": ")" + std::string(250, static_cast<char>('A' + i % 26)) + "\"}\n";
  writeFile(dir.file("many.jsonl"), lines);
  const ShellRun run = shell(dir, R"(cat many.jsonl | "$CLI" import --kind message NEW.TPS)");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, dir.file("NEW.TPS") + ": 300 records\n");
  // Standard input redirected from a file that the shell has read lines of (one, or more than a
  // page's worth): the rest of it, the same records as the same lines through a pipe, and
  // nothing left of the input for the command after it.
  const struct {
    int skipped;
    const char* records;
  } rests[] = {{1, "299"}, {20, "280"}};
  for (const auto& rest : rests) {
    const std::string skip =
        "for i in $(seq " + std::to_string(rest.skipped) + "); do IFS= read -r line; done; ";
    const ShellRun imported =
        shell(dir, "{ " + skip + R"("$CLI" import --kind message REST.TPS; cat; } <many.jsonl)");
    EXPECT_EQ(imported.exit, 0) << imported.err;
    EXPECT_EQ(imported.out, dir.file("REST.TPS") + ": " + rest.records + " records\n");
    const ShellRun piped = shell(dir, "tail -n +" + std::to_string(rest.skipped + 1) +
                                          R"( many.jsonl | "$CLI" import --kind message PIPED.TPS)");
    EXPECT_EQ(piped.exit, 0) << piped.err;
    EXPECT_EQ(shell(dir, R"("$CLI" dump REST.TPS)").out, shell(dir, R"("$CLI" dump PIPED.TPS)").out);
  }
}

// An import that would lose records the user did not ask to lose is refused: the file, and
// every other file of the directory, stays byte for byte as it was.
TEST(CliPipes, ARefusedImportLeavesEveryFileAsItWas) {
  const struct {
    const char* script;
    int exit;
    std::string error;  // a part of standard error after "vorka-cli: "; "@" stands for the directory
  } cases[] = {
      {R"("$CLI" dump MISSING.TPS | "$CLI" import --kind message VORKA.TPS)", kExitFailure,
       "@/VORKA.TPS: the input holds no records and the table holds 2; nothing was written"},
      {R"(printf '' | "$CLI" font-import - BIG.FNT)", kExitFailure,
       "@/BIG.FNT: the input holds no records and the table holds 2"},
      {R"("$CLI" font-export VORKA.TPS | "$CLI" font-import - BIG.FNT)", kExitFailure,
       "@/BIG.FNT: the input holds no records and the table holds 2"},
      {R"(echo '{}' | "$CLI" import --kind setup VORKA.TPS)", kExitFailure,
       "@/VORKA.TPS: the table holds message records, not setup records (47 Invalid Record Declaration); "
       "nothing was written"},
      {R"(echo '{}' | "$CLI" import --kind message SETUP.TPS)", kExitFailure,
       "@/SETUP.TPS: the table holds setup records, not message records"},
      {R"("$CLI" font-export BIG.FNT | "$CLI" font-import - VORKA.TPS)", kExitFailure,
       "@/VORKA.TPS: the table holds message records, not letter records"},
      {R"(echo '{}' | "$CLI" import --kind message JUNK.TPS)", kExitFailure,
       "@/JUNK.TPS: 36 Invalid Data File; nothing was written"},
      {R"(printf '{}\n{"MTB:ROWDELAY": 300}\n' | "$CLI" import --kind message VORKA.TPS)", kExitFailure,
       "standard input: line 2: field \"MTB:ROWDELAY\""},
      {R"(yes '{}' | head -n 32768 | "$CLI" import --kind message VORKA.TPS)", kExitFailure,
       "standard input: the input holds 32768 messages; the message list holds at most 32767; nothing was "
       "written"},
      {R"(echo '{}' | "$CLI" import --kind message -)", kExitUsage,
       "import: FILE: a TPS file is read and written in place; it cannot be - (standard input or output)"},
      {R"("$CLI" font-export BIG.FNT | "$CLI" font-import - -)", kExitUsage, "font-import: FILE: a TPS file"},
      {R"("$CLI" dump VORKA.TPS | "$CLI" import -C none --kind message VORKA.TPS)", kExitUsage,
       "import: --dir: Directory does not exist: none"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeDataDirectory(dir);
    const auto before = contents(dir);
    const ShellRun run = shell(dir, c.script);
    std::string want = c.error;
    if (const std::size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, dir.path());
    EXPECT_EQ(run.exit, c.exit) << c.script;
    EXPECT_TRUE(run.err.starts_with("vorka-cli: ")) << c.script << ": " << run.err;
    EXPECT_NE(run.err.find(want), std::string::npos) << c.script << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.script;
    EXPECT_EQ(contents(dir), before) << c.script;
  }

  // Asked for, an empty input empties the table.
  TempDir dir;
  writeDataDirectory(dir);
  ShellRun run =
      shell(dir, R"("$CLI" import --allow-empty --kind message VORKA.TPS </dev/null && "$CLI" list)");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, dir.file("VORKA.TPS") + ": 0 records\n");
}

// A rewrite that fails says what failed and what the file still holds: here every write past
// 64 KiB fails (a file size limit), long before the import's commit could make its records
// durable.
TEST(CliPipes, AFailedImportSaysThatTheFileKeepsItsRecords) {
  TempDir dir;
  writeDataDirectory(dir);
  const std::string dumped = shell(dir, R"("$CLI" dump VORKA.TPS)").out;
  const ShellRun run = shell(dir, R"(trap '' XFSZ; ulimit -f 64; "$CLI" dump VORKA.TPS | head -n 1 >one.jsonl
                    for i in $(seq 2000); do cat one.jsonl; done | "$CLI" import --kind message VORKA.TPS)");
  EXPECT_EQ(run.exit, kExitFailure);
  EXPECT_EQ(run.err, "vorka-cli: " + dir.file("VORKA.TPS") +
                         ": 102 Operating System Error (File too large); nothing was written, the file holds "
                         "what it held before\n");
  EXPECT_EQ(shell(dir, R"("$CLI" dump VORKA.TPS)").out, dumped);
  EXPECT_EQ(shell(dir, R"("$CLI" check VORKA.TPS)").exit, 0);
}

// "-" is standard output for dump and font-export, -C works in another directory: the messages
// of one folder go into another through a pipe, and an output file is written only when the
// command succeeded.
TEST(CliPipes, MessagesGoFromOneFolderToAnotherAndOutputsAreWrittenWhole) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("b"));
  {
    TempDir a;
    writeDataDirectory(a);
    std::filesystem::copy(a.path(), dir.file("a"), std::filesystem::copy_options::recursive);
  }
  ShellRun run = shell(dir, R"("$CLI" dump -C a VORKA.TPS - | "$CLI" import -C b --kind message VORKA.TPS)");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, dir.file("b/VORKA.TPS") + ": 2 records\n");
  const ShellRun listed = shell(dir, R"("$CLI" list --dir b)");
  EXPECT_EQ(listed.out, "1\tHI.CFG\tNo Scroll\tHI\n2\tIH.CFG\tNo Scroll\tIH\n");
  EXPECT_EQ(listed.out, shell(dir, R"("$CLI" list -C a)").out);
  EXPECT_EQ(shell(dir, R"("$CLI" -C b list)").out, listed.out) << "-C before the command";

  run = shell(dir, R"("$CLI" dump a/VORKA.TPS out.json && "$CLI" import --kind message C.TPS out.json)");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(readFile(dir.file("out.json")), shell(dir, R"("$CLI" dump a/VORKA.TPS)").out);
  EXPECT_EQ(run.out, dir.file("C.TPS") + ": 2 records\n");

  // A failed dump or export leaves its output file as it was.
  for (const char* script :
       {R"("$CLI" dump MISSING.TPS out.json)", R"("$CLI" font-export a/VORKA.TPS out.json)"}) {
    const std::string kept = readFile(dir.file("out.json"));
    run = shell(dir, script);
    EXPECT_EQ(run.exit, kExitFailure) << script;
    EXPECT_EQ(readFile(dir.file("out.json")), kept) << script;
  }
  run = shell(
      dir, R"("$CLI" font-export DEFFONT.FNT - | "$CLI" font-import - MY.FNT && "$CLI" font-export MY.FNT)");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "Wrote 69 letters to " + dir.file("MY.FNT") + "\n" +
                         shell(dir, R"("$CLI" font-export DEFFONT.FNT)").out);
}

// A file system failure names the operating system's reason beside the code and its text.
TEST(CliPipes, AFailureNamesTheSystemsReason) {
  TempDir dir;
  writeDataDirectory(dir);
  std::filesystem::create_directory(dir.file("D.FNT"));
  const struct {
    const char* script;
    std::string error;  // after "vorka-cli: " and the directory
  } cases[] = {
      {R"("$CLI" font-export D.FNT)", "/D.FNT: 5 Access Denied (Is a directory)\n"},
      {R"("$CLI" font-export BIG.FNT | "$CLI" font-import - D.FNT)",
       "/D.FNT: 5 Access Denied (Is a directory); nothing was written\n"},
      {R"("$CLI" dump BIG.FNT/X.TPS)", "/BIG.FNT/X.TPS: 3 Path Not Found (Not a directory)\n"},
  };
  for (const auto& c : cases) {
    const ShellRun run = shell(dir, c.script);
    EXPECT_EQ(run.exit, kExitFailure) << c.script;
    EXPECT_EQ(run.err, "vorka-cli: " + dir.path() + c.error) << c.script;
  }
}

// A setup imported without the separator at the end of its script directory gets it, as the setup
// window gives it: the scripts go inside the directory.
TEST(CliPipes, AnImportedScriptDirectoryGetsItsSeparator) {
  TempDir dir;
  writeDataDirectory(dir);
  const ShellRun run =
      shell(dir, R"(echo "{\"CFG:QUAKECFGDIR\": \"$PWD/quake\"}" | "$CLI" import --kind setup SETUP.TPS &&
                                     "$CLI" generate 1)");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("quake/HI.CFG")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("quakeHI.CFG")));
}

// preview --text takes the locale's characters as the program's Latin-1, says what it cannot
// draw, and moves the cursor only on a terminal that is not asked for plain output.
TEST(CliPipes, PreviewTakesTheLocalesTextAndWarnsOfWhatItCannotDraw) {
  TempDir dir;
  writeDataDirectory(dir);
  writeFile(
      dir.file("E.jsonl"),
      R"({"FF:LETTER": "\u00c9", "FF:STARTCOL": 1, "FF:ENDCOL": 3, "FF:ROW1": " X", "FF:ROW2": "XXX", "FF:ROW3": "XX", "FF:ROW4": "XXX"})"
      "\n");
  const std::string drawnE = " #\n###\n##\n###\n";
  const struct {
    const char* script;
    int exit;
    std::string out;
    std::string err;
  } cases[] = {
      {R"(LC_ALL=C "$CLI" preview --text 'É' --font E.jsonl)", 0, drawnE, ""},
      {R"(LC_ALL=C.UTF-8 "$CLI" preview --text 'É' --font E.jsonl)", 0, drawnE, ""},
      {R"("$CLI" preview --text 'É€' --font E.jsonl)", kExitUsage, "",
       "vorka-cli: preview: --text: character U+20AC at position 2 is above U+00FF (one byte per character) "
       "(see "
       "'vorka-cli preview --help')\n"},
      {R"("$CLI" preview --text $'\xC9' --font E.jsonl)", kExitUsage, "",
       "vorka-cli: preview: --text: the text is not written in the locale's encoding (a byte at position 1 "
       "is "
       "not) (see 'vorka-cli preview --help')\n"},
      {R"("$CLI" preview --text 'HÉ~' --font BIG.FNT)", 0, "# #\n###\n# #\n# #\n",
       "vorka-cli: warning: the font has no letter for 'É' '~' (drawn as a gap)\n"},
      {R"sh("$CLI" preview --text "$(printf 'I%.0s' $(seq 300))" --font BIG.FNT >/dev/null)sh", 0, "",
       "vorka-cli: warning: the text is cut at 255 characters, as a message holds (300 given)\n"},
  };
  for (const auto& c : cases) {
    const ShellRun run = shell(dir, c.script);
    EXPECT_EQ(run.exit, c.exit) << c.script;
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_EQ(run.err, c.err) << c.script;
  }

  // The animation goes back over its frames only on a terminal (script(1) gives it one).
  const auto escapes = [&](const std::string& script) {
    const std::string out = shell(dir, script).out;
    return std::count(out.begin(), out.end(), '\x1b');
  };
  EXPECT_GT(escapes(R"(script -qec '"$CLI" preview 1 --animate' /dev/null)"), 0);
  EXPECT_EQ(escapes(R"(NO_COLOR=1 script -qec '"$CLI" preview 1 --animate' /dev/null)"), 0);
  EXPECT_EQ(escapes(R"(script -qec '"$CLI" preview 1 --animate --plain' /dev/null)"), 0);
  EXPECT_EQ(escapes(R"("$CLI" preview 1 --animate | cat)"), 0);
}

}  // namespace
}  // namespace vorka::cli
