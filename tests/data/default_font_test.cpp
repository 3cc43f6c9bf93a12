// Checks the installed default font's source: the letters the font editor offers, each drawn in
// the way the editor would store it.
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

class DefaultFont : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(std::string(VORKA_SOURCE_DIR) + "/resources/fonts/DEFFONT.txt", std::ios::binary);
    ASSERT_TRUE(in) << "resources/fonts/DEFFONT.txt is missing";
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_EQ(parseFontText(text.str(), &font_, &error), kOk) << error;
  }

  std::vector<LetterRecord> font_;
};

TEST_F(DefaultFont, DefinesEachPaletteLetterOnce) {
  std::string letters;
  for (const LetterRecord& g : font_) letters += g.LETTER.view();
  std::string want(kPalette);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(kPalette.size(), 69u);
  EXPECT_EQ(letters, want)
      << "one glyph per palette letter, in ascending byte order as a saved font holds them";
}

TEST_F(DefaultFont, GlyphsAreWhatTheEditorStores) {
  for (const LetterRecord& g : font_) {
    const char letter = g.LETTER.view()[0];
    const ColumnBounds bounds = columnBounds(g);
    EXPECT_EQ(ColumnBounds(g.STARTCOL, g.ENDCOL), bounds)
        << letter << ": bounds follow the column bounds rule";
    EXPECT_EQ(bounds.start == 0, letter == ' ') << letter << ": every glyph but the space has ink";
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(g.row(k).view().find_first_not_of("X "), std::string_view::npos) << letter << " row " << k;
    }
    // Capitals and digits share one height: ink in the top and in the bottom row.
    if ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) {
      EXPECT_TRUE(g.ROW1.view().find('X') != std::string_view::npos &&
                  g.ROW4.view().find('X') != std::string_view::npos)
          << letter;
    }
  }
}

TEST_F(DefaultFont, NarrowMarksStayNarrow) {
  for (const LetterRecord& g : font_) {
    const char letter = g.LETTER.view()[0];
    if (std::string_view("I1!.:'|,;").find(letter) == std::string_view::npos) continue;
    EXPECT_LE(g.ENDCOL - g.STARTCOL + 1, 2) << letter;
  }
}

TEST_F(DefaultFont, GlyphsAreDistinct) {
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

TEST_F(DefaultFont, SurvivesTheTextRoundTrip) {
  std::vector<LetterRecord> back;
  std::string error;
  ASSERT_EQ(parseFontText(formatFontText(font_), &back, &error), kOk) << error;
  ASSERT_EQ(back.size(), font_.size());
  for (std::size_t i = 0; i < font_.size(); ++i) EXPECT_EQ(back[i].toBytes(), font_[i].toBytes()) << i;
}

}  // namespace
}  // namespace vorka::data
