/*
 * Runs the import, dump and check commands one after another on a file system held in memory, so
 * that each command judges what another has written. Lines go in through runImport, come back
 * through runDump and are compared as text, while runCheck looks at the resulting file. The
 * commands share the fixture's file system, so a file written by one import is there for later
 * calls in the same test. Refused imports are judged by dumping before and after.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/check_command.h"
#include "cli/commands.h"
#include "cli/dump_command.h"
#include "cli/import_command.h"
#include "platform/memory_file_system.h"
#include "tests/support/temp_dir.h"

namespace vorka::cli {
namespace {

using ::testing::HasSubstr;

class ImportCheckTest : public ::testing::Test {
 protected:
  // Feeds the text as the command's standard input and empties both streams first, so the messages
  // found afterwards belong to this import.
  int import(ImportKind kind, const std::string& file, const std::string& lines) {
    std::istringstream in(lines);
    out.str("");
    err.str("");
    ImportArguments arguments;
    arguments.kind = kind;
    arguments.file = file;
    return runImport(fs, arguments, in, out, err);
  }
  // Uses streams of its own, so the messages of the last import stay readable in out and err. A
  // failure is recorded without stopping the test, since a function that returns a value cannot
  // use ASSERT.
  std::string dump(const std::string& file) {
    std::ostringstream dumped;
    std::ostringstream dumpErr;
    EXPECT_EQ(runDump(fs, file, dumped, dumpErr), 0) << dumpErr.str();
    return dumped.str();
  }

  platform::MemoryFileSystem fs;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ImportCheckTest, ImportedLinesDumpBackAndCheckSound) {
  struct Case {
    ImportKind kind;
    const char* file;
    std::string lines;
  };
  const Case cases[] = {
      {ImportKind::kMessage, "VORKA",
       R"({"MTB:MESSAGETEXT":"GG","MTB:SCRIPTNAME":"GG.CFG","MTB:SCROLLDIRECTION":2})"
       "\n"
       R"({"MTB:MESSAGETEXT":"BRB","MTB:FONT":"BIG.FNT","MTB:OLDQUAKE":1})"
       "\n"},
      {ImportKind::kSetup, "SETUP",
       R"({"CFG:QUAKECFGDIR":"C:\\QUAKE\\ID1\\","CFG:MAXLINESPERSCRIPT":-3})"
       "\n"},
      {ImportKind::kFont, "DEFFONT.FNT",
       R"({"FF:LETTER":"a","FF:ROW1":"X X"})"
       "\n"
       R"({"FF:LETTER":"A","FF:ROW1":"XXX"})"
       "\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(import(c.kind, c.file, c.lines), 0) << err.str();
    // dump prints every field in full; importing what it printed gives the same file content.
    const std::string first = dump(c.file);
    // The second import must replace the records; if it appended them, the next dump would be
    // twice as long.
    ASSERT_EQ(import(c.kind, c.file, first), 0) << err.str();
    EXPECT_EQ(dump(c.file), first);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), std::count(c.lines.begin(), c.lines.end(), '\n'));
    std::ostringstream checked;
    // A sound file gives exit code 0 and no output at all.
    EXPECT_EQ(runCheck(fs, {c.file}, checked, err), 0) << checked.str();
    EXPECT_EQ(checked.str(), "");
  }
}

TEST_F(ImportCheckTest, ABadLineIsRefusedWithItsNumberBeforeAnythingIsWritten) {
  ASSERT_EQ(import(ImportKind::kMessage, "VORKA",
                   R"({"MTB:MESSAGETEXT":"KEEP"})"
                   "\n"),
            0);
  const std::string before = dump("VORKA");
  EXPECT_EQ(import(ImportKind::kMessage, "VORKA", "{\"MTB:MESSAGETEXT\":\"A\"}\n\n{\"MTB:ROWDELAY\":300}\n"),
            kExitFailure);
  EXPECT_THAT(err.str(), HasSubstr("line 3"));
  EXPECT_EQ(dump("VORKA"), before);
  EXPECT_EQ(import(ImportKind::kFont, "NEW.FNT", "not json\n"), kExitFailure);
  // A refused import must not leave a new file behind either.
  EXPECT_FALSE(fs.exists("/NEW.FNT"));
}

// The message list holds at most 32767 messages; an import gives the file no more than that.
TEST_F(ImportCheckTest, AMessageFileTakesAsManyMessagesAsTheListHolds) {
  std::string lines;
  // An empty object is a complete message made of defaults, the shortest way to reach the limit.
  for (int i = 0; i < 32767; ++i) lines += "{}\n";
  ASSERT_EQ(import(ImportKind::kMessage, "VORKA", lines), 0) << err.str();
  EXPECT_EQ(out.str(), "/VORKA.TPS: 32767 records\n");
  const std::string before = dump("VORKA");
  // One message too many refuses the whole input; it is not cut down to 32767.
  EXPECT_EQ(import(ImportKind::kMessage, "VORKA", lines + "{}\n"), kExitFailure);
  EXPECT_THAT(err.str(), HasSubstr("the input holds 32768 messages; the message list holds at most 32767"));
  EXPECT_EQ(dump("VORKA"), before);
}

TEST_F(ImportCheckTest, CheckReportsEachBrokenFileAndFailsForAnyOfThem) {
  ASSERT_EQ(import(ImportKind::kMessage, "VORKA",
                   R"({"MTB:MESSAGETEXT":"X"})"
                   "\n"),
            0);
  ASSERT_EQ(vorka::testing::writeFile(fs, "/JUNK.TPS", std::string(700, 'j')), 0);
  std::ostringstream checked;
  std::ostringstream checkErr;
  // The sound file comes first and the missing one last, so the check has to go on past the broken
  // one. Faults inside a file go to the output, a file that cannot be opened to the error stream.
  EXPECT_EQ(runCheck(fs, {"VORKA", "JUNK", "MISSING"}, checked, checkErr), kExitFailure);
  EXPECT_THAT(checked.str(), HasSubstr("/JUNK.TPS: header: bytes 14 to 17"));
  EXPECT_THAT(checked.str(), ::testing::Not(HasSubstr("VORKA")));
  EXPECT_THAT(checkErr.str(), HasSubstr("/MISSING.TPS: 2 File Not Found"));
}

}  // namespace
}  // namespace vorka::cli
