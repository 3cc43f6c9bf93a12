#include "generation/render.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"

namespace vorka::generation {
namespace {

using testing::glyph;

// H and I of the worked example, plus glyphs that probe the column rules.
records::LetterTable font() {
  const std::vector<records::LetterRecord> rows = {
      glyph('H', 1, 3, "X X", "XXX", "X X", "X X"),
      glyph('I', 2, 2, " X", " X", " X", " X"),
      glyph('o', 0, 0, "", "", "", ""),       // no ink: width 1
      glyph('z', 3, 2, "XXXXX", "", "", ""),  // width 0: draws nothing
      glyph('w', 9, 9, " XX", "", "", " X"),  // out of range: cells 2..3
      glyph('n', 4, 1, "  X X", "", "", ""),  // negative width: cells 3..5
      glyph('e', 7, 0, "", "", "", ""),       // out of range and no X cells
      glyph('x', 1, 2, "xX", "Xx", "", ""),   // lower-case x is not ink
      glyph('s', 2, 4, "XXXXX", "", "", ""),  // stored bounds cut the cells
      glyph(' ', 1, 1, "X", "X", "X", "X"),   // a space glyph
      glyph('\xe9', 1, 1, "X", "", "", ""),   // bytes above 127 are letters of the font
  };
  return records::LetterTable(rows);
}

TEST(Render, WorkedExampleHI) {
  GenerationState state;
  state.lineText = "HI";
  renderLine(state, font(), 11);
  EXPECT_EQ(state.displayRows[0], "\x0b \x0b \x0b");
  EXPECT_EQ(state.displayRows[1], "\x0b\x0b\x0b \x0b");
  EXPECT_EQ(state.displayRows[2], "\x0b \x0b \x0b");
  EXPECT_EQ(state.displayRows[3], "\x0b \x0b \x0b");
  EXPECT_EQ(state.columnPosition, 6);
}

TEST(Render, ColumnRules) {
  struct Case {
    std::string_view text;
    std::string_view row1;  // clipped, drawn with '#'
    int columns;
  };
  const Case cases[] = {
      {"IqI", "#   #", 6},  // missing q: two blank columns
      {"qI", "  #", 4},     // also when first
      {"IoI", "#   #", 6},  // no ink: one column and the separator
      {"IzI", "#   #", 6},  // width 0: two blank columns
      {"w", "##", 3},       // bounds recomputed from the X cells
      {"n", "# #", 4},      // negative width recomputed
      {"eI", "  #", 4},     // recomputed without X cells: width 1
      {"x", "x#", 3},       // x stays as it is
      {"s", "###", 4},      // only STARTCOL..ENDCOL are drawn
      {"I I", "# # #", 6},  // an inner space uses the space glyph
      {"I  ", "#", 2},      // trailing spaces are not drawn
      {" ", "", 0},         // a line of one space renders blank, even with a space glyph
      {"\xe9", "#", 2},     //
      {"", "", 0},
  };
  for (const Case& c : cases) {
    GenerationState state;
    state.lineText = c.text;
    renderLine(state, font(), '#');
    EXPECT_EQ(records::clip(state.displayRows[0]), c.row1) << c.text;
    EXPECT_EQ(state.columnPosition, c.columns) << c.text;
  }
}

TEST(Render, EmptyTableRendersBlankRows) {
  GenerationState state;
  state.displayRows = {"old", "old", "old", "old"};
  state.lineText = "HI";
  renderLine(state, records::LetterTable(), '#');
  for (const Row& row : state.displayRows) EXPECT_TRUE(records::clip(row).empty());
}

TEST(Render, MessageIsRenderedWholeAndKept) {
  GenerationState state;
  state.remainingText = "HIHIHIHIHI";  // wider than any line
  renderMessage(state, font(), '#');
  EXPECT_EQ(state.columnPosition, 30);
  EXPECT_EQ(records::clip(state.displayRows[1]), "### # ### # ### # ### # ### #");
  EXPECT_EQ(state.remainingText.clipped(), "HIHIHIHIHI");
}

TEST(Render, MessageCharacterReplacesUpperCaseXOnly) {
  Row row = "X xX\x0b X  ";
  applyMessageCharacter(row, 0x8b);
  EXPECT_EQ(row, "\x8b x\x8b\x0b \x8b  ");
}

}  // namespace
}  // namespace vorka::generation
