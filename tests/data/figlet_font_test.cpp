#include "data/figlet_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/data_files.h"

namespace vorka::data {
namespace {

using records::LetterRecord;
using vorka::testing::glyph;

// A FIGfont of `height` rows, hardblank "$", endmark "@" (doubled on a glyph's last line), with
// `glyphs` for some of the characters from the space to "~" and every other one empty (endmarks
// flush left), followed by the seven German glyphs, empty too.
std::string figfont(int height, const std::map<char, std::vector<std::string>>& glyphs,
                    const std::string& lineEnd = "\n") {
  std::string text = "flf2a$ " + std::to_string(height) + " " + std::to_string(height) + " 9 0 2" + lineEnd +
                     "A test font" + lineEnd + "made for these tests" + lineEnd;
  for (int code = ' '; code <= '~' + 7; ++code) {
    const auto found = glyphs.find(static_cast<char>(code));
    for (int r = 0; r < height; ++r) {
      text += found == glyphs.end() ? "" : found->second[static_cast<std::size_t>(r)];
      text += r + 1 == height ? "@@" : "@";
      text += lineEnd;
    }
  }
  return text;
}

void expectLetters(const std::vector<LetterRecord>& got, const std::vector<LetterRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].toBytes(), want[i].toBytes()) << got[i].LETTER.view();
  }
}

// Every sub-character but the blank and the hardblank is ink; a glyph is moved to the first
// column its ink reaches, keeps its rows from the top, and gets the bounds the editor would give.
// An empty glyph is not defined; one of blanks and hardblanks is the blank glyph.
TEST(FigletFont, ConvertsEachDefinedGlyphToALetter) {
  const std::map<char, std::vector<std::string>> glyphs = {
      {' ', {"$$$", "$$$", "$$$"}},           {'A', {" _ ", "|_|", "| |"}},
      {'i', {"   ", "  o", "  |"}},            // ink only in its third column
      {'w', {"$    $", "\\/\\/$", "$    $"}},  // hardblanks around it
      {'~', {"/\\/", "   ", "   "}},
  };
  const std::vector<LetterRecord> want = {
      glyph(" ", "", "", "", "", 0, 0),    glyph("A", " X", "XXX", "X X", "", 1, 3),
      glyph("i", "", "X", "X", "", 1, 1),  glyph("w", "", "XXXX", "", "", 1, 4),
      glyph("~", "XXX", "", "", "", 1, 3),
  };
  for (const char* lineEnd : {"\n", "\r\n"}) {
    std::vector<LetterRecord> letters;
    std::string error;
    ASSERT_EQ(parseFigletFont(figfont(3, glyphs, lineEnd), &letters, &error), kOk) << error;
    expectLetters(letters, want);
  }
}

TEST(FigletFont, RefusesWhatDoesNotFitALetterAndSaysWhy) {
  const std::vector<std::string> tall = {"#", "#", "#", "#", "#"};
  std::string cut = figfont(2, {{'B', {"|)", "|)"}}});
  cut.resize(cut.find("|)"));  // ends before the glyph of B
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"not a FIGfont", "a text file\n", "line 1: not a FIGlet font"},
      {"a header without its numbers", "flf2a$ 4 3\n", "line 1: the header does not give"},
      {"five rows", figfont(5, {{'A', tall}}), "the font is 5 rows high; a letter has at most 4"},
      {"glyphs wider than five columns", figfont(1, {{'M', {"|\\/\\/|"}}, {'W', {"\\/$$\\/"}}, {'i', {"i"}}}),
       "glyphs wider than the 5 columns of a letter: \"M\" (6), \"W\" (6)"},
      {"cut short", cut, "the font ends before the glyph of \"B\" is complete"},
  };
  for (const auto& c : cases) {
    std::vector<LetterRecord> letters = {glyph("Z", "X", "", "", "", 1, 1)};
    std::string error;
    EXPECT_EQ(parseFigletFont(c.text, &letters, &error), kInvalidDataFile) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(letters.size(), 1u) << c.what << ": untouched";
  }
}

// The small fonts of the figlet package, when it is installed: those of at most four rows whose
// glyphs fit convert whole; a wider or taller one is refused.
TEST(FigletFont, TheSmallFontsOfTheFigletPackage) {
  const std::filesystem::path fonts = "/usr/share/figlet";
  if (!std::filesystem::exists(fonts / "term.flf")) GTEST_SKIP() << "the figlet package is not installed";
  const struct {
    const char* font;
    std::size_t letters;  // 0: refused
    std::string error;
  } cases[] = {
      {"term.flf", 95, ""},
      {"digital.flf", 95, ""},
      {"bubble.flf", 95, ""},
      {"mini.flf", 0, "glyphs wider than the 5 columns of a letter: \"W\" (6)"},
      {"big.flf", 0, "the font is 8 rows high"},
  };
  for (const auto& c : cases) {
    std::ifstream in(fonts / c.font, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<LetterRecord> letters;
    std::string error;
    const int code = parseFigletFont(text.str(), &letters, &error);
    EXPECT_EQ(code, c.letters == 0 ? kInvalidDataFile : kOk) << c.font << ": " << error;
    EXPECT_EQ(letters.size(), c.letters) << c.font;
    if (c.letters == 0) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.font << ": " << error;
    }
  }
}

}  // namespace
}  // namespace vorka::data
