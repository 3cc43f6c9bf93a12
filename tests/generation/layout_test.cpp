#include "generation/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorka::generation {
namespace {

TEST(Layout, CharactersPerLineAndWidthFromTheNameLength) {
  struct Case {
    int nameLength;
    int anonymous;
    int perLine, width;
  };
  const Case cases[] = {
      {0, 0, 7, 33},  {2, 0, 7, 31},  {3, 0, 6, 30},  {7, 0, 6, 26},  {8, 0, 5, 25},
      {10, 0, 5, 23}, {12, 0, 5, 21}, {13, 0, 4, 20}, {17, 0, 4, 16}, {18, 0, 3, 15},
      {22, 0, 3, 11}, {23, 0, 2, 10}, {27, 0, 2, 6},  {28, 0, 1, 5},  {32, 0, 1, 1},
      {0, 1, 8, 35},  {32, 1, 8, 35}, {99, 1, 8, 35},  // anonymous ignores the name length
      {10, 2, 5, 23},                                  // only 1 means anonymous
  };
  for (const Case& c : cases) {
    records::MessageRecord m;
    m.ANONYMOUS = static_cast<std::uint8_t>(c.anonymous);
    records::SetupRecord s;
    s.NAMELENGTH = static_cast<std::uint8_t>(c.nameLength);
    GenerationState state;
    computeLayout(state, m, s);
    EXPECT_EQ(state.charactersPerLine, c.perLine) << c.nameLength << " anonymous " << c.anonymous;
    EXPECT_EQ(state.lineWidth, c.width) << c.nameLength << " anonymous " << c.anonymous;
  }
}

std::vector<std::string> lines(std::string_view text, int perLine) {
  GenerationState state;
  state.remainingText = text;
  state.charactersPerLine = static_cast<std::uint8_t>(perLine);
  std::vector<std::string> out;
  while (takeNextLine(state)) {
    out.emplace_back(state.lineText.view().substr(0, 10));
    if (out.size() > 300) break;  // a wrap that takes nothing would never end
  }
  return out;
}

TEST(Layout, WordWrap) {
  struct Case {
    std::string_view text;
    int perLine;
    std::vector<std::string> want;  // the first 10 columns of each line text
  };
  const Case cases[] = {
      {"HI YOU THERE", 5, {"HI        ", "YOU       ", "THERE     "}},
      {"HELLO WORLD", 5, {"HELLO     ", "          ", "WORLD     "}},
      {"ABC-DEFG", 5, {"ABC-      ", "DEFG      "}},
      {"HI", 7, {"HI        "}},                                      // shorter than a line
      {"ABCDEFGHIJ", 4, {"ABCD      ", "EFGH      ", "IJ        "}},  // a long word is cut
      {"AB1CDEFG", 5, {"AB1       ", "CDEFG     "}},                  // a digit is a break
      {"12345678", 5, {"12345     ", "678       "}},                  // no letter at C: no search
      {"  A", 7, {"  A       "}},                                     // leading spaces stay
      {"AB \xe9"
       "CD",
       5,
       {"AB \xe9      ", "CD        "}},  // code 233 is no letter
      {"X", 1, {"X         "}},
      {"AB", 1, {"A         ", "B         "}},
      {"", 5, {}},
      {"     ", 5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text, c.perLine), c.want) << c.text;
}

TEST(Layout, NoLineWhenTheLayoutIsUnusable) {
  // A name length of 33 to 37 gives 0 characters per line: nothing may be taken, ever.
  EXPECT_TRUE(lines("HELLO", 0).empty());
}

}  // namespace
}  // namespace vorka::generation
