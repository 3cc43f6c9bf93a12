/*
 * Exercises the font editor's letter table, which keeps glyphs in byte order of their letter and
 * edits them through one buffer. A lookup with ensureLetter selects an entry and loads it into the
 * buffer; replace writes the buffer back to that entry, so the lookup has to come first.
 */
#include "data/editor_letter_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vorka::data {
namespace {

std::string letters(const EditorLetterTable& table) {
  std::string out;
  for (const records::LetterRecord& e : table.entries()) out += e.LETTER.view();
  return out;
}

TEST(EditorLetterTable, EnsureLetterAddsABlankGlyphInOrderOnceAndReplaceWritesThatEntry) {
  EditorLetterTable table;
  for (char c : std::string("MAZ a\xE9")) table.ensureLetter(c);
  EXPECT_EQ(letters(table), " AMZa\xE9");  // byte order: "a" after "Z", codes above 127 last

  // M is already present, so the size stays at 6, but the call still selects it: index 2, after
  // the space and A.
  table.ensureLetter('M');
  EXPECT_EQ(table.size(), 6u);
  const records::LetterRecord& blank = table.entries()[2];
  EXPECT_EQ(blank.STARTCOL, 0);
  EXPECT_EQ(blank.ENDCOL, 0);
  EXPECT_TRUE(blank.ROW1.blank() && blank.ROW2.blank() && blank.ROW3.blank() && blank.ROW4.blank());

  table.buffer().ROW2 = "  X";
  table.buffer().STARTCOL = 3;
  table.buffer().ENDCOL = 3;
  table.replace();
  EXPECT_EQ(table.entries()[2].ROW2.clipped(), "  X");
  table.ensureLetter('A');
  EXPECT_TRUE(table.buffer().ROW2.blank()) << "the buffer holds the entry of the letter looked up";

  table.empty();
  EXPECT_EQ(table.size(), 0u);
  table.replace();  // nothing selected: nothing to write
  EXPECT_EQ(table.size(), 0u);
}

TEST(EditorLetterTable, ALetterReadTwiceIsNeverAddedAgainAndTheFirstIsEdited) {
  EditorLetterTable table;
  records::LetterRecord first;
  first.LETTER = "A";
  first.ROW1 = "X";
  records::LetterRecord second = first;
  second.ROW1 = "XX";
  // The glyph with "XX" is appended first, so the sort must keep equal letters in reading order
  // for the lookup to select it.
  table.appendAsRead(second);
  table.appendAsRead(first);
  table.sortByLetter();
  table.ensureLetter('A');
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.buffer().ROW1.clipped(), "XX");
  table.buffer().ROW1 = "XXX";
  table.replace();
  EXPECT_EQ(table.entries()[0].ROW1.clipped(), "XXX");
  EXPECT_EQ(table.entries()[1].ROW1.clipped(), "X");
}

}  // namespace
}  // namespace vorka::data
