/*
 * Checks how font files are named, read into an editor's letter table and written back, with
 * stress on what the caller is told and what stays on disk after a failure. applyFontNameRule
 * makes the name, readFontFile fills a table and tells a full load from a partial or failed one,
 * and writeFontFile stores a table. The files to be read are mostly built with buildDataFile, so
 * those tests don't lean on the writer. For failing saves a FaultInjectingFileSystem wraps the
 * memory file system that holds the bytes.
 */
#include "data/font_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/data_files.h"
#include "tests/support/late_write_failures.h"
#include "tps/header.h"

namespace vorka::data {
namespace {

using records::LetterRecord;
using vorka::testing::buildDataFile;
using vorka::testing::imagesOf;
using vorka::testing::putFile;
using vorka::testing::recordImage;

// The bounds are taken as given, not worked out from `row1`, so a test can make an entry whose
// bounds and ink disagree, such as the 'B' with 9 and 0 below.
LetterRecord letter(char c, std::uint8_t start, std::uint8_t end, std::string_view row1) {
  LetterRecord g;
  // A view of exactly one character rather than a C string, so that a zero byte is a letter too;
  // the test that saves all 256 byte values needs this.
  g.LETTER = std::string_view(&c, 1);
  g.STARTCOL = start;
  g.ENDCOL = end;
  g.ROW1 = row1;
  return g;
}

std::string letters(const EditorLetterTable& table) {
  std::string out;
  for (const LetterRecord& e : table.entries()) out += e.LETTER.view();
  return out;
}

TEST(FontNameRule, TheFirstDotOfTheFileNamePartIsCutAndFntAppended) {
  // The search for a dot starts after the last separator and stops at the first one found:
  // "big.tar.gz" loses both endings, and ".hidden" leaves nothing before ".FNT". In the last case
  // 61 characters and the 4 of ".FNT" make 65, the longest name accepted.
  const struct {
    std::string chosen;
    std::string name;
  } cases[] = {
      {"C:\\FONTS\\BIG", "C:\\FONTS\\BIG.FNT"},
      {"C:\\FONTS\\BIG.TXT", "C:\\FONTS\\BIG.FNT"},
      {"C:\\FONTS\\BIG.FNT", "C:\\FONTS\\BIG.FNT"},
      {"C:\\MY.DIR\\BIG", "C:\\MY.DIR\\BIG.FNT"},  // the directory's dot does not count
      {"/home/q/.local/fonts/big.tar.gz", "/home/q/.local/fonts/big.FNT"},
      {"BIG", "BIG.FNT"},
      {"/fonts/.hidden", "/fonts/.FNT"},
      {std::string(61, 'a'), std::string(61, 'a') + ".FNT"},  // exactly 65 characters
  };
  for (const auto& c : cases) {
    FontFileName name("UNCHANGED");
    std::string refusal;
    EXPECT_EQ(applyFontNameRule(c.chosen, &name, &refusal), kOk) << c.chosen << ": " << refusal;
    EXPECT_EQ(name.clipped(), c.name) << c.chosen;
  }
  // 63 characters without a dot would need 67: refused, never cut to another file.
  for (const std::string& tooLong : {std::string(63, 'a'), "/" + std::string(61, 'd') + ".X/BIG.FNT"}) {
    // A refusal must leave the earlier name whole. The second name already ends in ".FNT", so the
    // rule doesn't lengthen it; it is refused for its own 72 characters.
    FontFileName name("UNCHANGED");
    std::string refusal;
    EXPECT_EQ(applyFontNameRule(tooLong, &name, &refusal), kInvalidFilename) << tooLong;
    EXPECT_EQ(name.clipped(), "UNCHANGED");
    EXPECT_NE(refusal.find("longer than 65 characters"), std::string::npos) << refusal;
  }
}

// The entries stay as read: duplicates in file order, lower-case letters, bounds that do not
// match their rows; the table is sorted by LETTER.
TEST(ReadFontFile, KeepsEveryEntryAsReadInLetterOrder) {
  const std::vector<LetterRecord> file = {letter('b', 1, 1, "X"), letter('A', 2, 2, "X X"),
                                          letter('B', 9, 0, "  X"), letter('A', 0, 0, "xx"),
                                          letter(' ', 0, 0, "")};
  platform::MemoryFileSystem fs;
  // At two records a page the five entries need at least three pages, so the order has to hold
  // across pages and not just within one.
  putFile(fs, "/BIG.FNT",
          buildDataFile(data::fontDeclaration(), imagesOf(file), {.maxRecordsPerPage = 2}).bytes);
  EditorLetterTable table;
  table.ensureLetter('Z');  // emptied first
  FontFileName name("BIG.FNT");
  FontLoad how = FontLoad::kFailed;
  const Outcome outcome = readFontFile(fs, &name, &table, &how);
  EXPECT_EQ(outcome.code, kOk);
  EXPECT_EQ(how, FontLoad::kLoaded);
  EXPECT_EQ(name.clipped(), "BIG.FNT");
  ASSERT_EQ(letters(table), " AABb");
  // Equal letters keep their file order: the 'A' with bounds 2 and 2 comes before the one with 0
  // and 0, which an unstable sort would not guarantee.
  EXPECT_EQ(recordImage(table.entries()[1]), recordImage(file[1]));
  EXPECT_EQ(recordImage(table.entries()[2]), recordImage(file[3]));
  EXPECT_EQ(recordImage(table.entries()[3]), recordImage(file[2]));
}

TEST(ReadFontFile, AFailedOpenOrReadIsReportedAndBlanksTheName) {
  std::vector<LetterRecord> glyphs;
  for (char c = 'A'; c <= 'Z'; ++c) glyphs.push_back(letter(c, 1, 1, "X"));
  // At three records a page the 26 letters take at least nine pages, which leaves readable entries
  // outside the one page damaged below.
  const tps::testing::BuiltFile sound =
      buildDataFile(data::fontDeclaration(), imagesOf(glyphs), {.maxRecordsPerPage = 3});
  tps::Bytes damaged = sound.bytes;
  // A leaf well inside the data records no longer decodes.
  tps::testing::patchLittle16(damaged, tps::pageOffset(sound.pages[sound.pages.size() / 2].number) + 4, 7);

  const struct {
    const char* what;
    const char* name;
    tps::Bytes file;
    FontLoad how;
    int code;
  } cases[] = {
      {"missing", "NONE.FNT", {}, FontLoad::kFailed, kFileNotFound},
      {"not a TPS file", "BIG.FNT", tps::Bytes(600, 'x'), FontLoad::kFailed, kInvalidDataFile},
      {"a message file", "BIG.FNT",
       buildDataFile(data::messageDeclaration(), {recordImage(records::MessageRecord{})}).bytes,
       FontLoad::kFailed, kInvalidRecordDeclaration},
      {"damaged in the middle", "BIG.FNT", damaged, FontLoad::kPartial, kFileSystemError},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    // The "missing" case has no bytes, so no file is created and the open itself fails.
    if (!c.file.empty()) putFile(fs, "/BIG.FNT", c.file);
    EditorLetterTable table;
    FontFileName name(c.name);
    FontLoad how = FontLoad::kLoaded;
    const Outcome outcome = readFontFile(fs, &name, &table, &how);
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(how, c.how) << c.what;
    // The name is blanked after a partial load too, although the table then keeps some letters.
    // From here on only the notice tells which file was meant.
    EXPECT_TRUE(name.blank()) << c.what;
    EXPECT_NE(outcome.notice.find(std::string("/") + c.name), std::string::npos) << c.what << outcome.notice;
    if (c.how == FontLoad::kFailed) {
      EXPECT_EQ(table.size(), 0u) << c.what;
    } else {
      EXPECT_GT(table.size(), 0u) << c.what;
      EXPECT_LT(table.size(), glyphs.size()) << c.what;
    }
  }
}

// More than 255 entries are saved whole; a lower-case letter and a letter only looked at in the
// editor (a blank glyph) are written too.
TEST(WriteFontFile, SavesTheWholeTableAndReadsItBack) {
  platform::MemoryFileSystem fs;
  EditorLetterTable table;
  // The 256 byte values and one more 'a' make 257 entries. The two 'a' entries differ in bounds,
  // so the comparison by position at the end also shows that duplicates come back in order.
  for (int i = 0; i < 256; ++i) table.appendAsRead(letter(static_cast<char>(i), 1, 2, "XX"));
  table.appendAsRead(letter('a', 3, 3, "  X"));
  table.sortByLetter();
  table.ensureLetter('A');
  const Outcome saved = writeFontFile(fs, FontFileName("BIG.FNT"), table);
  ASSERT_EQ(saved.code, kOk) << saved.notice;
  EditorLetterTable back;
  FontFileName name("BIG.FNT");
  FontLoad how = FontLoad::kFailed;
  ASSERT_EQ(readFontFile(fs, &name, &back, &how).code, kOk);
  ASSERT_EQ(back.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(recordImage(back.entries()[i]), recordImage(table.entries()[i])) << i;
  }
}

TEST(WriteFontFile, AFailedWriteIsReported) {
  platform::MemoryFileSystem target;
  platform::FaultInjectingFileSystem fs(target);
  fs.fail(platform::Call::kWrite, 1, kDiskFull, true);
  EditorLetterTable table;
  table.ensureLetter('A');
  const Outcome saved = writeFontFile(fs, FontFileName("BIG.FNT"), table);
  EXPECT_EQ(saved.code, kDiskFull);
  EXPECT_NE(saved.notice.find("/BIG.FNT"), std::string::npos) << saved.notice;
}

// A save that fails after the commit has made the new font durable says that the font was saved
// and that the file is still to be completed; one that fails before keeps the old font and says it
// was not saved.
TEST(WriteFontFile, AFailureAfterTheCommitPointIsReportedAsSaved) {
  EditorLetterTable before;
  before.appendAsRead(letter('A', 1, 1, "X"));
  EditorLetterTable after;
  for (char c : std::string_view("ABCDEFGH")) after.appendAsRead(letter(c, 1, 2, "XX"));
  const tps::Bytes old = buildDataFile(data::fontDeclaration(), imagesOf(before.entries())).bytes;
  // lateWriteFailures needs to know how many writes a whole save takes, so a save without faults
  // is counted first. It replaces the same old file with the same table as the runs below;
  // otherwise the count might not fit them.
  std::uint64_t writes = 0;
  {
    platform::MemoryFileSystem target;
    putFile(target, "/BIG.FNT", old);
    platform::FaultInjectingFileSystem fs(target);
    ASSERT_EQ(writeFontFile(fs, FontFileName("BIG.FNT"), after).code, kOk);
    writes = fs.count(platform::Call::kWrite);  // the last one puts the completed header in place
  }
  const std::string failure = codeAndText(kInputOutputError);
  for (const vorka::testing::LateWriteFailure& c : vorka::testing::lateWriteFailures(writes)) {
    SCOPED_TRACE(c.what);
    platform::MemoryFileSystem target;
    putFile(target, "/BIG.FNT", old);
    platform::FaultInjectingFileSystem fs(target);
    fs.fail(platform::Call::kWrite, c.write, kInputOutputError, c.persistent);
    // Starts as the opposite of the expected value, so the check fails if writeFontFile leaves it
    // unset.
    bool durable = !c.saved;
    const Outcome outcome = writeFontFile(fs, FontFileName("BIG.FNT"), after, &durable);
    EXPECT_EQ(outcome.code, kInputOutputError);
    EXPECT_EQ(durable, c.saved);
    // Once the new font is durable, a single failed write can be made good by later ones. If
    // writes keep failing the file stays incomplete, yet the font still counts as saved. The error
    // code is returned either way.
    EXPECT_EQ(outcome.completed, c.saved && !c.persistent);
    const std::string said = !c.saved ? "The font could not be saved to /BIG.FNT (" + failure + ")."
                             : c.persistent
                                 ? "The font was saved to /BIG.FNT, but the file could not be completed (" +
                                       failure + "). It will be completed the next time it is opened."
                                 : "The font was saved to /BIG.FNT; a write at the end of the save failed (" +
                                       failure + "), but the file was completed.";
    EXPECT_EQ(outcome.notice, said);
    EditorLetterTable back;
    FontFileName name("BIG.FNT");
    FontLoad how = FontLoad::kFailed;
    // Reads from `target`, where no faults are injected. Eight letters mean the new font and one
    // the old; a file whose completion failed must open without an error too and give the new
    // letters.
    ASSERT_EQ(readFontFile(target, &name, &back, &how).code, kOk);
    EXPECT_EQ(letters(back), c.saved ? "ABCDEFGH" : "A");
  }
}

}  // namespace
}  // namespace vorka::data
