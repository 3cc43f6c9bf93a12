// Checks the sources of the fonts the program ships (the default font and three to choose from):
// the letters the font editor offers, each drawn in the way the editor would store it, and what
// each font promises about its widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/font_text.h"
#include "platform/errors.h"
#include "records/fixed_string.h"

namespace vorka::data {
namespace {

using records::LetterRecord;

// The 69 letters of the font editor's palette.
constexpr std::string_view kPalette =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890(){}[]<>~`!@#$%^&*-_+=|\\:;\"',.?/";

struct ShippedFont {
  const char* name;        // resources/fonts/<name>.txt
  std::string_view cells;  // the bytes its rows hold: the ink and the space
  int widest;              // no glyph is wider
  int narrowestCapital;    // no capital letter is narrower
  int narrowMarks;         // the widest of I 1 ! . : ' | , ;
};

void PrintTo(const ShippedFont& font, std::ostream* os) {
  *os << font.name;
}

const ShippedFont kFonts[] = {
    {"DEFFONT", "X ", 5, 1, 2},
    {"NARROW", "X ", 3, 1, 2},
    {"BOLD", "X ", 5, 2, 4},
    // Drawn with the console's bar pieces, not with the message character.
    {"QUAKE", "\x80\x81\x82\x83 ", 5, 1, 2},
};

class ShippedFontTest : public ::testing::TestWithParam<ShippedFont> {
 protected:
  void SetUp() override {
    const std::string path = std::string(VORKA_SOURCE_DIR) + "/resources/fonts/" + GetParam().name + ".txt";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing";
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_EQ(parseFontText(text.str(), &font_, &error), kOk) << error;
  }

  std::vector<LetterRecord> font_;
};

int widthOf(const LetterRecord& g) {
  return g.ENDCOL - g.STARTCOL + 1;
}

TEST_P(ShippedFontTest, DefinesEachPaletteLetterOnce) {
  std::string letters;
  for (const LetterRecord& g : font_) letters += g.LETTER.view();
  std::string want(kPalette);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(kPalette.size(), 69u);
  EXPECT_EQ(letters, want)
      << "one glyph per palette letter, in ascending byte order as a saved font holds them";
}

TEST_P(ShippedFontTest, GlyphsAreWhatTheEditorStores) {
  const ShippedFont& font = GetParam();
  for (const LetterRecord& g : font_) {
    const char letter = g.LETTER.view()[0];
    // The stored bounds are the leftmost and rightmost inked columns; in a font of X they are what
    // the column bounds rule gives.
    ColumnBounds inked;
    for (int k = 1; k <= 4; ++k) {
      const std::string_view row = g.row(k).view();
      EXPECT_EQ(row.find_first_not_of(font.cells), std::string_view::npos) << letter << " row " << k;
      const std::size_t first = row.find_first_not_of(' ');
      if (first == std::string_view::npos) continue;
      const auto start = static_cast<std::uint8_t>(first + 1);
      const auto end = static_cast<std::uint8_t>(row.find_last_not_of(' ') + 1);
      inked = {inked.start == 0 ? start : std::min(inked.start, start), std::max(inked.end, end)};
    }
    EXPECT_EQ((ColumnBounds{g.STARTCOL, g.ENDCOL}), inked) << letter << ": bounds are the inked columns";
    if (font.cells == "X ") {
      EXPECT_EQ(columnBounds(g), inked) << letter << ": the column bounds rule";
    }
    EXPECT_EQ(inked.start == 0, letter == ' ') << letter << ": every glyph but the space has ink";
    // Capitals and digits share one height: ink in the top and in the bottom row.
    if ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) {
      EXPECT_TRUE(g.ROW1.view().find_first_not_of(' ') != std::string_view::npos &&
                  g.ROW4.view().find_first_not_of(' ') != std::string_view::npos)
          << letter;
    }
  }
}

TEST_P(ShippedFontTest, WidthsAreWhatTheFontPromises) {
  const ShippedFont& font = GetParam();
  for (const LetterRecord& g : font_) {
    const char letter = g.LETTER.view()[0];
    EXPECT_LE(widthOf(g), font.widest) << letter;
    if (letter >= 'A' && letter <= 'Z') {
      EXPECT_GE(widthOf(g), font.narrowestCapital) << letter;
    }
    if (std::string_view("I1!.:'|,;").find(letter) != std::string_view::npos) {
      EXPECT_LE(widthOf(g), font.narrowMarks) << letter;
    }
  }
}

TEST_P(ShippedFontTest, GlyphsAreDistinct) {
  // Two letters drawn alike would be told apart only by context; the one accepted pair is the
  // capital I and the vertical bar, both a single full-height stroke.
  for (std::size_t i = 0; i < font_.size(); ++i) {
    for (std::size_t j = i + 1; j < font_.size(); ++j) {
      const auto drawn = [](const LetterRecord& g) {
        std::string s;
        for (int k = 1; k <= 4; ++k)
          s += std::string(records::substring(g.row(k).view(), g.STARTCOL, g.ENDCOL - g.STARTCOL + 1)) + "/";
        return s;
      };
      const std::string pair = std::string(font_[i].LETTER.view()) + std::string(font_[j].LETTER.view());
      if (pair == "I|") continue;
      EXPECT_NE(drawn(font_[i]), drawn(font_[j])) << pair;
    }
  }
}

TEST_P(ShippedFontTest, SurvivesTheTextRoundTrip) {
  std::vector<LetterRecord> back;
  std::string error;
  ASSERT_EQ(parseFontText(formatFontText(font_), &back, &error), kOk) << error;
  ASSERT_EQ(back.size(), font_.size());
  for (std::size_t i = 0; i < font_.size(); ++i) EXPECT_EQ(back[i].toBytes(), font_[i].toBytes()) << i;
}

INSTANTIATE_TEST_SUITE_P(EveryFont, ShippedFontTest, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<ShippedFont>& font) {
                           return std::string(font.param.name);
                         });

}  // namespace
}  // namespace vorka::data
