#include "generation/script_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"

namespace vorka::generation {
namespace {

GenerationResult chain(const std::vector<std::uint64_t>& sizes) {
  GenerationResult result;
  const char* names[] = {"/q/G.CFG", "/q/G.001", "/q/G.002"};
  for (std::size_t i = 0; i < sizes.size(); ++i) result.filesWritten.push_back(names[i]);
  result.fileSizes = sizes;
  return result;
}

constexpr char kClassic[] =
    " bytes: classic Quake engines run at most 8192 bytes of a script and will not run it whole. Lower Max "
    "Lines Per Script (MAXLINESPERSCRIPT) in the setup.";
constexpr char kDarkplaces[] =
    " bytes: darkplaces refuses a script of 640 KiB (655360 bytes) or more. Lower Max Lines Per Script "
    "(MAXLINESPERSCRIPT) in the setup.";

// The limits of the two engines, at their edges, and a chain with more than one large script.
TEST(ScriptWarnings, ScriptsTooLargeForTheGame) {
  struct Case {
    std::vector<std::uint64_t> sizes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{8192}, {}},
      {{8193}, {std::string("The script G.CFG has 8193") + kClassic}},
      {{655359}, {std::string("The script G.CFG has 655359") + kClassic}},
      {{655360},
       {std::string("The script G.CFG has 655360") + kClassic,
        std::string("The script G.CFG has 655360") + kDarkplaces}},
      {{100, 9000, 9500},
       {std::string("2 scripts of the chain are too large; the largest, G.002, has 9500") + kClassic}},
      {{9500, 700000, 655360},
       {std::string("3 scripts of the chain are too large; the largest, G.001, has 700000") + kClassic,
        std::string("2 scripts of the chain are too large; the largest, G.001, has 700000") + kDarkplaces}},
  };
  const records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  for (const Case& c : cases) {
    EXPECT_EQ(scriptWarnings(chain(c.sizes), message, records::LetterTable(), "F.FNT"), c.expected)
        << c.sizes.size() << " scripts, the first of " << c.sizes[0];
  }
}

// Each character without a glyph is named once, in text order; a space is not one of them; a
// font the caller could not read leaves the glyphs to the caller's own warning.
TEST(ScriptWarnings, CharactersTheFontCannotDraw) {
  const std::vector<records::LetterRecord> rows = {testing::glyph('H', 1, 1, "X", "X", "X", "X")};
  const records::LetterTable font(rows);
  struct Case {
    const char* text;
    const char* fontName;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"H H", "F.FNT", {}},
      {"Hh ~h\xc9",
       "F.FNT",
       {"The font F.FNT has no glyph for h, ~, character 201; each is drawn as a blank."}},
      {"h", "", {}},
  };
  for (const Case& c : cases) {
    records::MessageRecord message = records::MessageRecord::newMessageDefaults();
    message.MESSAGETEXT = c.text;
    EXPECT_EQ(scriptWarnings(chain({10}), message, font, c.fontName), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace vorka::generation
