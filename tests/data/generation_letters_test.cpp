/*
 * Checks which font loadGenerationLetters puts into the letter table: the named file, the
 * installed default, or none with an error code. The letter count tells the sources apart, 2 for
 * the small font built here and 69 for the installed one.
 */
#include "data/generation_letters.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/default_font.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/memory_file_system.h"
#include "tests/support/data_files.h"

namespace vorka::data {
namespace {

using records::LetterRecord;
using vorka::testing::buildDataFile;
using vorka::testing::imagesOf;
using vorka::testing::putFile;

LetterRecord letter(char c, std::string_view row1) {
  LetterRecord g;
  g.LETTER = std::string_view(&c, 1);
  g.STARTCOL = 1;
  g.ENDCOL = 1;
  g.ROW1 = row1;
  return g;
}

// Generation draws each message with its own FONT; only a missing "DEFFONT.FNT" falls back to the
// installed default font.
TEST(GenerationLetters, TheMessagesOwnFontOrTheInstalledDefault) {
  std::vector<LetterRecord> installed;
  ASSERT_EQ(defaultFont(&installed), kOk);
  // The case table relies on this count, so a changed default font stops the test here.
  ASSERT_EQ(installed.size(), 69u);
  // Q is stored before A so that the order check below can tell a sorted table from one left in
  // file order.
  const tps::Bytes small =
      buildDataFile(data::fontDeclaration(), imagesOf({letter('Q', "X"), letter('A', "XX")})).bytes;

  // The fallback accepts a trailing space after DEFFONT.FNT but not lower case, and a DEFFONT.FNT
  // on disk goes before the installed font.
  const struct {
    const char* what;
    const char* fileOnDisk;  // nullptr: none
    std::string font;
    std::size_t letters;
    int code;
  } cases[] = {
      {"the message's font", "/BIG.FNT", "BIG.FNT", 2, kOk},
      {"no DEFFONT.FNT: the installed one", nullptr, "DEFFONT.FNT ", 69, kOk},
      {"a DEFFONT.FNT of the user's", "/DEFFONT.FNT", "DEFFONT.FNT", 2, kOk},
      {"another missing font", nullptr, "BIG.FNT", 0, kFileNotFound},
      {"a missing font in lower case", nullptr, "deffont.fnt", 0, kFileNotFound},
      {"blank", nullptr, "", 0, kInvalidFilename},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    if (c.fileOnDisk != nullptr) putFile(fs, c.fileOnDisk, small);
    // The table starts with one letter, so the cases expecting 0 show that a failed load empties
    // it.
    records::LetterTable table(std::vector<LetterRecord>{letter('Z', "X")});  // replaced
    const Outcome outcome = loadGenerationLetters(fs, c.font, &table);
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.notice, "") << c.what;
    EXPECT_EQ(table.size(), c.letters) << c.what;
    if (c.letters == 2) {
      EXPECT_EQ(table.rows()[0].LETTER.view(), "A") << c.what << ": sorted by LETTER";
    }
  }
}

}  // namespace
}  // namespace vorka::data
