/*
 * Builds the same records into one table from a whole list and into another by single adds, and
 * expects both to behave alike: rows ordered by the unsigned byte of LETTER, equal letters in
 * insertion order, so that a lookup gives the earliest. A second test covers an empty table,
 * letter case and clearing.
 */
#include "records/letter_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorka::records {
namespace {

LetterRecord glyph(std::string_view letter, std::string_view row1) {
  LetterRecord r;
  r.LETTER = letter;
  r.ROW1 = row1;
  return r;
}

TEST(LetterTable, FirstOfEqualLettersInFileOrderWins) {
  // File order: b, A(first), a, A(second), \xe9, space.
  const std::vector<LetterRecord> file = {glyph("b", "b"),     glyph("A", "first"), glyph("a", "a"),
                                          glyph("A", "later"), glyph("\xe9", "e"),  glyph(" ", "sp")};
  LetterTable sorted(file);
  LetterTable added;
  for (const LetterRecord& r : file) added.add(r);

  for (const LetterTable* t : {&sorted, &added}) {
    ASSERT_EQ(t->size(), 6u);
    ASSERT_NE(t->find('A'), nullptr);
    EXPECT_EQ(t->find('A')->ROW1.clipped(), "first");
    EXPECT_EQ(t->find('a')->ROW1.clipped(), "a");
    EXPECT_EQ(t->find(' ')->ROW1.clipped(), "sp");
    EXPECT_EQ(t->find('\xe9')->ROW1.clipped(), "e");  // above 127: byte order, not signed char
    EXPECT_EQ(t->find('B'), nullptr);
    EXPECT_EQ(t->find('\0'), nullptr);
    // Ascending byte order of LETTER.
    std::vector<std::string> order;
    for (const LetterRecord& r : t->rows()) order.push_back(std::string(r.ROW1.clipped()));
    // ROW1 holds a different tag in each record, so the tags show the order: space is 32, both A
    // are 65, a is 97, b is 98 and \xe9 is 233.
    EXPECT_EQ(order, (std::vector<std::string>{"sp", "first", "later", "a", "b", "e"}));
  }
}

TEST(LetterTable, EmptyAndCaseSensitive) {
  LetterTable t;
  EXPECT_EQ(t.find('A'), nullptr);
  EXPECT_EQ(t.find(' '), nullptr);
  t.add(glyph("A", "X"));
  EXPECT_NE(t.find('A'), nullptr);
  EXPECT_EQ(t.find('a'), nullptr);
  t.clear();
  EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace vorka::records
