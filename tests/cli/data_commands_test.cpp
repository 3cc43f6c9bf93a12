// vorka-cli on the data files of its working directory, end to end: the files are laid out byte
// for byte from the format's rules in the test, not written by the program.
#include "cli/data_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/font_file.h"
#include "data/font_text.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/cli_run.h"
#include "tests/support/data_files.h"
#include "tests/support/temp_dir.h"

namespace vorka::cli {
namespace {

using records::LetterRecord;
using records::MessageRecord;
using records::SetupRecord;
using vorka::testing::buildDataFile;
using vorka::testing::glyph;
using vorka::testing::imagesOf;
using vorka::testing::recordImage;
using vorka::testing::TempDir;

// H in columns 1 to 3, I in column 2 (stored in this order, not sorted).
const std::vector<LetterRecord> kBigFont = {glyph("I", " X", " X", " X", " X", 2, 2),
                                            glyph("H", "X X", "XXX", "X X", "X X", 1, 3)};

MessageRecord message(std::string_view text, std::string_view script, std::string_view font) {
  MessageRecord m = MessageRecord::newMessageDefaults();
  m.MESSAGETEXT = text;
  m.SCRIPTNAME = script;
  m.FONT = font;
  m.MESSAGECHAR = '*';
  m.ROWDELAY = 2;
  return m;
}

void putFile(const TempDir& dir, const std::string& name, const tps::Bytes& bytes) {
  vorka::testing::writeFile(dir.file(name), std::string(bytes.begin(), bytes.end()));
}

// A data directory: SETUP.TPS naming dir/quake/ as the script directory, VORKA.TPS with
// `messages`, and BIG.FNT.
void writeDataDirectory(const TempDir& dir, const std::vector<MessageRecord>& messages) {
  std::filesystem::create_directory(dir.file("quake"));
  SetupRecord setup = SetupRecord::setupDefaults();
  setup.QUAKECFGDIR = dir.file("quake/");
  putFile(dir, "SETUP.TPS", buildDataFile(data::setupDeclaration(), {recordImage(setup)}).bytes);
  putFile(dir, "VORKA.TPS", buildDataFile(data::messageDeclaration(), imagesOf(messages)).bytes);
  putFile(dir, "BIG.FNT", buildDataFile(data::fontDeclaration(), imagesOf(kBigFont)).bytes);
}

using vorka::testing::CliRun;

// Runs the built vorka-cli in `dir` as its working directory.
CliRun runIn(const TempDir& dir, const std::string& arguments) {
  return vorka::testing::runCli(arguments, dir.path());
}

const std::string kHiDrawn = "# # #\n### #\n# # #\n# # #\n";

TEST(DataCommands, ListGenerateAndPreviewWorkOnTheFilesOfTheWorkingDirectory) {
  TempDir dir;
  MessageRecord odd = message("caf\xE9 \x01 ", "ODD.CFG", "BIG.FNT");
  odd.SCROLLDIRECTION = 9;
  writeDataDirectory(dir, {message("HI", "HI.CFG", "BIG.FNT"), odd, message("HI", "DEF.CFG", "DEFFONT.FNT")});

  CliRun run = runIn(dir, "list");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out,
            "1\tHI.CFG\tNo Scroll\tHI\n"
            "2\tODD.CFG\tEffect 9 (writes an empty script)\tcaf\xC3\xA9 ?\n"
            "3\tDEF.CFG\tNo Scroll\tHI\n");

  run = runIn(dir, "generate 1");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "The Message has been saved to " + dir.file("quake/") + "HI.CFG\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(vorka::testing::readFile(dir.file("quake/HI.CFG")),
            "SAY \"* * *\r\nSAY \"*** *\r\nSAY \"* * *\r\nSAY \"* * *\r\nWAIT;WAIT\r\n");

  // No DEFFONT.FNT in the directory: the installed default font draws (its I is one column).
  run = runIn(dir, "generate 3");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(vorka::testing::readFile(dir.file("quake/DEF.CFG")),
            "SAY \"* * *\r\nSAY \"*** *\r\nSAY \"* * *\r\nSAY \"* * *\r\nWAIT;WAIT\r\n");

  run = runIn(dir, "preview 1");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, kHiDrawn);
  run = runIn(dir, "preview --text HI --font BIG.FNT");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, kHiDrawn);
}

TEST(DataCommands, BadArgumentsMissingFilesAndFilesOfTheWrongKindAreRefusedClearly) {
  TempDir dir;
  writeDataDirectory(dir, {message("HI", "HI.CFG", "BIG.FNT"), message("HO", "HO.CFG", "NONE.FNT")});
  putFile(dir, "TEXT.FNT", tps::Bytes(600, 'x'));
  vorka::testing::writeFile(dir.file("BAD.txt"), "letter A\nX...\n");
  // Every message starts with the program's name. A usage error (exit 2) names what was wrong
  // among CLI11's words; the other refusals are given whole.
  const struct {
    std::string arguments;
    std::string error;  // after "vorka-cli: "; "@/" stands for the directory and its separator
    int exit;
    bool whole = true;  // the whole of standard error, else a part of it
  } cases[] = {
      {"generate 3", "there is no message 3: the message file holds 2 messages\n", kExitFailure},
      {"generate 0", "generate: N: Value 0 not in range", kExitUsage, false},
      {"generate two", "generate: N: Value two not in range", kExitUsage, false},
      {"preview", "preview: At least 1 option from [N,--text] is required", kExitUsage, false},
      {"preview 1 --text HI", "excludes", kExitUsage, false},
      {"preview --text HI --font NONE.FNT", "@/NONE.FNT: 2 File Not Found\n", kExitFailure},
      {"preview --text HI --font SETUP.TPS", "@/SETUP.TPS: 47 Invalid Record Declaration\n", kExitFailure},
      {"font-export TEXT.FNT", "@/TEXT.FNT: 36 Invalid Data File\n", kExitFailure},
      {"font-export VORKA.TPS", "@/VORKA.TPS: 47 Invalid Record Declaration (not a font file)\n",
       kExitFailure},
      {"font-export", "font-export: FILE is required", kExitUsage, false},
      {"font-import BAD.txt NEW.FNT", "BAD.txt: line ", kExitFailure, false},
      {"font-import MISSING.txt NEW.FNT", "MISSING.txt: 2 File Not Found; nothing was written\n",
       kExitFailure},
      {"frob", "unknown subcommand 'frob'", kExitUsage, false},
      {"list --frob", "list: The following argument was not expected: --frob", kExitUsage, false},
      {"list -C none", "list: --dir: Directory does not exist: none", kExitUsage, false},
      {"-C none list", "--dir: Directory does not exist: none", kExitUsage, false},
      {"dump - ", "dump: FILE: a TPS file is read and written in place; it cannot be -", kExitUsage, false},
      // A path may start with "/", on Windows too: never an option.
      {"dump /NOWHERE/X.TPS", "/NOWHERE/X.TPS: 3 Path Not Found", kExitFailure, false},
  };
  for (const auto& c : cases) {
    const CliRun run = runIn(dir, c.arguments);
    std::string want = c.error;
    for (std::size_t at = want.find("@/"); at != std::string::npos; at = want.find("@/"))
      want.replace(at, 2, dir.file(""));
    EXPECT_EQ(run.exit, c.exit) << c.arguments;
    if (c.whole) {
      EXPECT_EQ(run.err, "vorka-cli: " + want) << c.arguments;
    } else {
      EXPECT_TRUE(run.err.starts_with("vorka-cli: ")) << c.arguments << ": " << run.err;
      EXPECT_NE(run.err.find(want), std::string::npos) << c.arguments << ": " << run.err;
    }
    EXPECT_EQ(run.out, "") << c.arguments;
  }

  // A message whose font is missing still generates, as in the window, and says why it is blank.
  const CliRun run = runIn(dir, "generate 2");
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.err, "vorka-cli: warning: " + dir.file("NONE.FNT") +
                         ": 2 File Not Found (the message is drawn without its font)\n");

  std::filesystem::remove(dir.file("SETUP.TPS"));
  std::filesystem::remove(dir.file("VORKA.TPS"));
  // Without VORKA.TPS the list is empty, as the windowed program shows it.
  const CliRun empty = runIn(dir, "list");
  EXPECT_EQ(empty.exit, 0);
  EXPECT_EQ(empty.out + empty.err, "");
  EXPECT_EQ(runIn(dir, "generate 1").err,
            "vorka-cli: " + dir.file("SETUP.TPS") +
                ": 2 File Not Found (the program's setup has not been made in this directory)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("VORKA.TPS"))) << "reading commands create nothing";
  EXPECT_FALSE(std::filesystem::exists(dir.file("NEW.FNT"))) << "a refused import writes nothing";
}

TEST(DataCommands, FontExportPrintsTheTextFormInFileOrder) {
  TempDir dir;
  writeDataDirectory(dir, {});
  CliRun run = runIn(dir, "font-export BIG.FNT");
  EXPECT_EQ(run.exit, 0) << run.err;
  std::vector<LetterRecord> back;
  std::string error;
  ASSERT_EQ(data::parseFontText(run.out, &back, &error), kOk) << error;
  ASSERT_EQ(back.size(), kBigFont.size());
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(recordImage(back[i]), recordImage(kBigFont[i]));

  // The installed default font, when the directory has no DEFFONT.FNT, is exactly its source.
  run = runIn(dir, "font-export DEFFONT.FNT");
  EXPECT_EQ(run.exit, 0) << run.err;
  std::vector<LetterRecord> installed;
  ASSERT_EQ(data::parseFontText(run.out, &installed, &error), kOk) << error;
  EXPECT_EQ(installed.size(), 69u);
}

// The frames are those generation writes: here "HI" rising from the bottom, four frames of the
// scroll delay, the last also followed by the row delay.
TEST(DataCommands, AnimatePlaysTheFramesOfTheEffectAtTheirWaits) {
  platform::MemoryFileSystem fs;
  SetupRecord setup = SetupRecord::setupDefaults();
  MessageRecord hi = message("HI", "HI.CFG", "BIG.FNT");
  hi.SCROLLDIRECTION = 5;
  hi.SCROLLDELAY = 3;
  vorka::testing::putFile(fs, "/SETUP.TPS",
                          buildDataFile(data::setupDeclaration(), {recordImage(setup)}).bytes);
  vorka::testing::putFile(fs, "/VORKA.TPS", buildDataFile(data::messageDeclaration(), imagesOf({hi})).bytes);
  vorka::testing::putFile(fs, "/BIG.FNT", buildDataFile(data::fontDeclaration(), imagesOf(kBigFont)).bytes);

  std::vector<int> waits;
  std::ostringstream out;
  std::ostringstream err;
  PreviewRequest request;
  request.position = 1;
  request.animate = true;
  ASSERT_EQ(runPreviewBanner(
                fs, request, [&](int n) { waits.push_back(n); }, out, err),
            0)
      << err.str();
  EXPECT_EQ(out.str(),
            "\n\n\n# # #\n"
            "\n"
            "\n\n# # #\n### #\n"
            "\n"
            "\n# # #\n### #\n# # #\n"
            "\n" +
                kHiDrawn);
  EXPECT_EQ(waits, (std::vector<int>{3, 3, 3, 5}));

  // In place: each frame goes back up over the one before.
  request.redraw = true;
  std::ostringstream inPlace;
  ASSERT_EQ(runPreviewBanner(
                fs, request, [](int) {}, inPlace, err),
            0);
  const std::string drawn = inPlace.str();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\x1b'), 3 + 16);
}

// The default font's source goes into a font file and comes back record for record; generation
// then draws with the file it wrote.
TEST(DataCommandsWriting, FontImportWritesAFontThatExportAndGenerateRead) {
  TempDir dir;
  writeDataDirectory(dir, {message("HI", "HI.CFG", "MINE.FNT")});
  const std::string source = std::string(VORKA_SOURCE_DIR) + "/resources/fonts/DEFFONT.txt";
  CliRun run = vorka::testing::runCli({"font-import", source, "MINE.FNT"}, dir.path());
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "Wrote 69 letters to " + dir.file("MINE.FNT") + "\n");

  std::vector<LetterRecord> want;
  std::vector<LetterRecord> back;
  std::string error;
  ASSERT_EQ(data::parseFontText(vorka::testing::readFile(source), &want, &error), kOk) << error;
  run = runIn(dir, "font-export MINE.FNT");
  ASSERT_EQ(run.exit, 0) << run.err;
  ASSERT_EQ(data::parseFontText(run.out, &back, &error), kOk) << error;
  ASSERT_EQ(back.size(), want.size());
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(recordImage(back[i]), recordImage(want[i])) << i;

  run = runIn(dir, "generate 1");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(vorka::testing::readFile(dir.file("quake/HI.CFG")),
            "SAY \"* * *\r\nSAY \"*** *\r\nSAY \"* * *\r\nSAY \"* * *\r\nWAIT;WAIT\r\n");
}

// A data folder that cannot be written is read as usual: list prints every message and generate
// writes its script elsewhere. Of a damaged file, list prints every message that can still be read,
// numbered as the window lists them, says on standard error how many could not be read, and fails.
TEST(DataCommandsReading, ListPrintsEveryReadableMessageOfAReadOnlyOrDamagedFile) {
  std::vector<MessageRecord> messages;
  for (int i = 1; i <= 12; ++i) {
    messages.push_back(message("M" + std::to_string(i), "M.CFG", "BIG.FNT"));
  }
  const tps::testing::BuiltFile sound =
      buildDataFile(data::messageDeclaration(), imagesOf(messages), {.maxRecordsPerPage = 4});
  // Leaves of four records, the empty record first: the third leaf holds M8 to M11.
  tps::Bytes damaged = sound.bytes;
  tps::testing::patchLittle16(damaged, tps::pageOffset(sound.pages[2].number) + tps::kStoredSizeOffset, 7);
  const auto lines = [](const std::vector<int>& numbers) {
    std::string text;
    int position = 0;
    for (int n : numbers)
      text += std::to_string(++position) + "\tM.CFG\tNo Scroll\tM" + std::to_string(n) + "\n";
    return text;
  };
  const struct {
    const char* what;
    tps::Bytes file;
    std::string out;
    int exit;
    std::string err;
  } cases[] = {
      {"read-only", sound.bytes, lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 0, ""},
      {"damaged (and read-only)", damaged, lines({1, 2, 3, 4, 5, 6, 7, 12}), kExitFailure,
       "/data/VORKA.TPS: 90 File System Error: the file is damaged; 4 messages could not be read, the 8 that "
       "could were read\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryFileSystem target;
    ASSERT_EQ(target.createDirectory("/data"), kOk);
    ASSERT_EQ(target.createDirectory("/quake"), kOk);
    SetupRecord setup = SetupRecord::setupDefaults();
    setup.QUAKECFGDIR = "/quake/";
    vorka::testing::putFile(target, "/data/SETUP.TPS",
                            buildDataFile(data::setupDeclaration(), {recordImage(setup)}).bytes);
    vorka::testing::putFile(target, "/data/BIG.FNT",
                            buildDataFile(data::fontDeclaration(), imagesOf(kBigFont)).bytes);
    vorka::testing::putFile(target, "/data/VORKA.TPS", c.file);
    ASSERT_EQ(target.setCurrentDirectory("/data"), kOk);
    platform::FaultInjectingFileSystem fs(target);
    fs.writeProtect("/data");

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runList(fs, out, err), c.exit);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    if (c.exit != 0) continue;
    std::ostringstream generated;
    EXPECT_EQ(runGenerateStored(fs, 12, generated, err), 0) << err.str();
    EXPECT_EQ(generated.str(), "The Message has been saved to /quake/M.CFG\n");
    EXPECT_EQ(vorka::testing::fileBytes(target, "/quake/M.CFG").empty(), false);
    EXPECT_EQ(vorka::testing::fileBytes(target, "/data/VORKA.TPS"), c.file);
  }
}

// font-import --figlet writes the glyphs of a FIGlet font that fits a letter, and refuses one that
// does not with its reason, writing nothing.
TEST(DataCommandsWriting, FontImportConvertsAFigletFontThatFits) {
  // Two rows, hardblank "$": H and I defined, every other glyph empty.
  std::string fits = "flf2a$ 2 2 6 0 0\n";
  std::string tooWide = "flf2a$ 1 1 9 0 0\n";
  for (int code = ' '; code <= '~'; ++code) {
    fits += code == 'H' ? "|_|@\n| |@@\n" : code == 'I' ? "$|$@\n$|$@@\n" : "@\n@@\n";
    tooWide += code == 'W' ? "\\/\\/\\/@@\n" : "@@\n";
  }
  platform::MemoryFileSystem fs;
  vorka::testing::putFile(fs, "/fits.flf", tps::Bytes(fits.begin(), fits.end()));
  vorka::testing::putFile(fs, "/wide.flf", tps::Bytes(tooWide.begin(), tooWide.end()));
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runFontImport(fs, {"/fits.flf", "/FIG.FNT", FontSource::kFiglet}, std::cin, out, err), 0)
      << err.str();
  EXPECT_EQ(out.str(), "Wrote 2 letters to /FIG.FNT\n");
  std::vector<LetterRecord> letters;
  ASSERT_EQ(data::readFontRecords(fs, "/FIG.FNT", &letters).code, kOk);
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(recordImage(letters[0]), recordImage(glyph("H", "XXX", "X X", "", "", 1, 3)));
  EXPECT_EQ(recordImage(letters[1]), recordImage(glyph("I", "X", "X", "", "", 1, 1)));

  std::ostringstream refused;
  EXPECT_EQ(runFontImport(fs, {"/wide.flf", "/WIDE.FNT", FontSource::kFiglet}, std::cin, out, refused),
            kExitFailure);
  EXPECT_EQ(refused.str(),
            "/wide.flf: glyphs wider than the 5 columns of a letter: \"W\" (6); nothing was written\n");
  EXPECT_FALSE(fs.exists("/WIDE.FNT"));
}

// A write that fails: before the commit point nothing is written; after it the letters are in the
// file, and the report says so instead of only naming the failure.
TEST(DataCommandsWriting, FontImportTellsAFailedWriteFromAFileLeftToBeCompleted) {
  const std::string text = data::formatFontText(kBigFont);
  std::uint64_t writes = 0;
  {
    platform::MemoryFileSystem target;
    vorka::testing::putFile(target, "/BIG.txt", tps::Bytes(text.begin(), text.end()));
    platform::FaultInjectingFileSystem fs(target);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runFontImport(fs, {"/BIG.txt", "/NEW.FNT"}, std::cin, out, err), 0) << err.str();
    writes = fs.count(platform::Call::kWrite);  // the last one puts the completed header in place
  }
  const std::string failure =
      "/NEW.FNT: " + std::to_string(kInputOutputError) + " " + std::string(errorText(kInputOutputError));
  const struct {
    std::uint64_t write;
    bool persistent;  // every write from then on fails, so the file stays to be completed
    std::string error;
  } cases[] = {
      {1, false, failure + "; no records were written, the new file holds none\n"},
      {writes, false, failure + "; the letter records were written, and the file was completed\n"},
      {writes, true,
       failure +
           "; the letter records were written, and the file will be completed the next time it is opened\n"},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem target;
    vorka::testing::putFile(target, "/BIG.txt", tps::Bytes(text.begin(), text.end()));
    platform::FaultInjectingFileSystem fs(target);
    fs.fail(platform::Call::kWrite, c.write, kInputOutputError, c.persistent);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runFontImport(fs, {"/BIG.txt", "/NEW.FNT"}, std::cin, out, err), kExitFailure);
    EXPECT_EQ(err.str(), c.error);
    EXPECT_EQ(out.str(), "");
    std::vector<records::LetterRecord> letters;
    (void)data::readFontRecords(target, "/NEW.FNT", &letters);
    EXPECT_EQ(letters.empty(), c.write == 1) << "what the report says of the file";
  }
}

}  // namespace
}  // namespace vorka::cli
