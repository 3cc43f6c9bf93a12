#include "generation/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "generation/layout.h"

namespace vorka::generation {
namespace {

using testing::glyph;

records::LetterTable font() {
  const std::vector<records::LetterRecord> rows = {
      glyph('I', 1, 1, "X", "X", "X", "X"),
      glyph('T', 1, 3, "XXX", " X ", " X ", " X "),
      glyph('L', 1, 2, "X", "X", "X", "XX"),
  };
  return records::LetterTable(rows);
}

// A script read back as tokens: "S" a SAY group, "w" a scroll wait, "r" a row wait; and the rows
// (clipped, '#' for ink) of every SAY group.
struct Script {
  std::string tokens;
  std::vector<std::vector<std::string>> frames;
};

Script parse(const testing::RecordingOutput& output) {
  Script s;
  std::vector<std::string> group;
  for (const auto& script : output.scripts) {
    for (const std::string& line : script.lines) {
      if (line.rfind("SAY \"", 0) == 0) {
        group.push_back(line.substr(5));
        if (group.size() == 4) {
          s.tokens += 'S';
          s.frames.push_back(group);
          group.clear();
        }
      } else if (line == "WAIT") {
        s.tokens += 'w';
      } else if (line == "WAIT;WAIT") {
        s.tokens += 'r';
      } else {
        s.tokens += '?';
      }
    }
  }
  EXPECT_TRUE(group.empty());
  return s;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct EffectRun {
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  GenerationState state;
  testing::RecordingOutput output;

  EffectRun(std::string_view text, int direction, int exitCode, int nameLength) {
    message.MESSAGETEXT = text;
    message.SCRIPTNAME = "E.CFG";
    message.SCROLLDIRECTION = static_cast<std::uint8_t>(direction);
    message.FULLLINESCROLL = static_cast<std::uint8_t>(exitCode);
    message.SCROLLDELAY = 1;
    message.ROWDELAY = 2;
    message.MESSAGECHAR = '#';
    setup.NAMELENGTH = static_cast<std::uint8_t>(nameLength);
    setup.MAXLINESPERSCRIPT = 10000;
  }
  Script run() {
    ScriptWriter writer(message, setup, state, &output);
    writer.start();
    computeLayout(state, message, setup);
    state.remainingText = message.MESSAGETEXT.view();
    EffectContext context{message, font(), message.MESSAGECHAR, state, writer};
    runEntryEffect(context, message.SCROLLDIRECTION);
    writer.finish();
    return parse(output);
  }
};

using Rows4 = std::vector<std::string>;

TEST(ExitScroll, FrameCounts) {
  struct Case {
    int code, width;
    Rows4 rows;
    std::size_t frames;
  };
  const Case cases[] = {
      {2, 5, {"X X", "", "", ""}, 3},       // the rightmost non-blank column
      {2, 5, {"", "", "", "   X"}, 4},      //
      {3, 5, {"X", "", "", ""}, 5},         // W - leftmost + 1
      {3, 5, {"  X", "", "   X", ""}, 3},   //
      {3, 5, {"       X", "", "", ""}, 1},  // leftmost beyond W
      {4, 5, {"X", "", "", ""}, 4},         // 5 - topmost
      {4, 5, {"", "", "X", "X"}, 2},        //
      {4, 5, {"", "", "", "X"}, 1},         //
      {5, 5, {"X", "", "", ""}, 1},         // the bottommost
      {5, 5, {"", "X", "", ""}, 2},         //
      {5, 5, {"X", "", "", "X"}, 4},        //
      {2, 5, {"", "  ", "", ""}, 0},        // blank rows: no frame
      {4, 5, {"", "", "", ""}, 0},          //
      {1, 5, {"X", "X", "", ""}, 0},        // 1 and every other code: nothing
      {0, 5, {"X", "X", "", ""}, 0},        //
      {6, 5, {"X", "X", "", ""}, 0},
  };
  for (const Case& c : cases) {
    EffectRun r("", 1, c.code, 0);
    ScriptWriter writer(r.message, r.setup, r.state, &r.output);
    writer.start();
    r.state.lineWidth = static_cast<std::uint8_t>(c.width);
    for (std::size_t k = 0; k < 4; ++k) r.state.displayRows[k] = c.rows[k];
    EffectContext context{r.message, font(), '#', r.state, writer};
    runExitScroll(context, static_cast<std::uint8_t>(c.code));
    writer.finish();
    const Script s = parse(r.output);
    EXPECT_EQ(s.tokens, repeat("Sw", c.frames)) << c.code << " " << c.rows[0];
    if (!s.frames.empty()) {
      EXPECT_EQ(s.frames.back(), Rows4(4, "")) << c.code;
    }
  }
}

TEST(ExitScroll, MovesTheRows) {
  struct Case {
    int code;
    std::vector<Rows4> frames;
  };
  const Case cases[] = {
      {2, {{"BC", "", "", "Y"}, {"C", "", "", ""}, {"", "", "", ""}}},
      // A line wider than W = 3: the first move cuts every row to W columns.
      {3, {{" AB", "", "", " XY"}, {"  A", "", "", "  X"}, {"", "", "", ""}}},
      {4, {{"", "ABC", "", ""}, {"", "", "ABC", ""}, {"", "", "", "ABC"}, {"", "", "", ""}}},
      {5, {{"", "", "XY", ""}, {"", "XY", "", ""}, {"XY", "", "", ""}, {"", "", "", ""}}},
  };
  for (const Case& c : cases) {
    EffectRun r("", 1, c.code, 30);  // W = 3
    ScriptWriter writer(r.message, r.setup, r.state, &r.output);
    writer.start();
    r.state.lineWidth = 3;
    r.state.displayRows = c.code == 2   ? Rows{"ABC", "", "", " Y"}
                          : c.code == 3 ? Rows{"ABCD", "", "", "XYZW"}
                          : c.code == 4 ? Rows{"ABC", "", "", ""}
                                        : Rows{"", "", "", "XY"};
    EffectContext context{r.message, font(), '#', r.state, writer};
    runExitScroll(context, static_cast<std::uint8_t>(c.code));
    EXPECT_EQ(parse(r.output).frames, c.frames) << c.code;
  }
}

TEST(Effects, NoScrollShowsEachLineOnce) {
  EXPECT_EQ(EffectRun("IT", 1, 1, 28).run().tokens, "SrSr");  // one character per line
  const Script s = EffectRun("IT", 1, 4, 28).run();
  EXPECT_EQ(s.tokens, "Sr" + repeat("Sw", 4) + "Sr" + repeat("Sw", 4));
  EXPECT_EQ(s.frames[5], (Rows4{"###", " #", " #", " #"}));  // T, clipped rows
  EXPECT_EQ(s.frames[6], (Rows4{"", "###", " #", " #"}));
}

TEST(Effects, ContinuousRunsThroughTheWholeMessage) {
  // IT renders to 5 columns (I, blank, T); W = 3.
  const Script s = EffectRun("IT", 2, 4, 30).run();
  EXPECT_EQ(s.tokens, repeat("Sw", 5 + 3));  // no row wait, exit 2 whatever FULLLINESCROLL says
  const std::vector<Rows4> want = {
      {"  #", "  #", "  #", "  #"},
      {" #", " #", " #", " #"},
      {"# #", "#", "#", "#"},
      {" ##", "  #", "  #", "  #"},
      {"###", " #", " #", " #"},
      {"##", "#", "#", "#"},
      {"#", "", "", ""},
      {"", "", "", ""},
  };
  EXPECT_EQ(s.frames, want);

  // 255 characters render to 1020 columns (M = 1019): one frame per column, then W exit frames.
  const Script wide = EffectRun(std::string(255, 'T'), 2, 1, 0).run();
  EXPECT_EQ(wide.tokens, repeat("Sw", 1019 + 33));
}

TEST(Effects, StopWhenFullAlignsEachLine) {
  struct Case {
    std::string_view text;
    int nameLength;
    std::size_t framesBeforeRowWait;
    Rows4 resting;  // the frame before the row wait
  };
  const Case cases[] = {
      {"TI", 27, 5 + 1, {"### #", " #  #", " #  #", " #  #"}},  // narrower than W = 6
      {"qI", 27, 3 + 5, {"#", "#", "#", "#"}},                  // a missing first letter is pushed out
      {"TT", 27, 7 + 1, {"# ###", "   #", "   #", "   #"}},     // wider than W
      {"qq", 27, 0 + 1, {"", "", "", ""}},                      // all blank: one alignment frame
      {"T", 32, 3 + 1, {"#", "", "", ""}},                      // W = 1: one alignment frame
  };
  for (const Case& c : cases) {
    const Script s = EffectRun(c.text, 3, 1, c.nameLength).run();
    EXPECT_EQ(s.tokens, repeat("Sw", c.framesBeforeRowWait) + "r") << c.text;
    ASSERT_FALSE(s.frames.empty()) << c.text;
    EXPECT_EQ(s.frames.back(), c.resting) << c.text;
  }
  // Like HELLO WORLD with five characters per line, the middle line is one space; here every
  // letter is missing from the font too, so all three lines render blank, and each still ends.
  const Script blank = EffectRun("ABCDE FGHJK", 3, 4, 10).run();
  EXPECT_EQ(blank.tokens, "SwrSwrSwr");
}

TEST(Effects, TopToBottomAndBottomToTop) {
  const Script down = EffectRun("L", 4, 1, 0).run();
  EXPECT_EQ(down.tokens, "SwSwSwSwr");
  EXPECT_EQ(down.frames,
            (std::vector<Rows4>{
                {"##", "", "", ""}, {"#", "##", "", ""}, {"#", "#", "##", ""}, {"#", "#", "#", "##"}}));
  const Script up = EffectRun("L", 5, 1, 0).run();
  EXPECT_EQ(up.tokens, "SwSwSwSwr");
  EXPECT_EQ(up.frames,
            (std::vector<Rows4>{
                {"", "", "", "#"}, {"", "", "#", "#"}, {"", "#", "#", "#"}, {"#", "#", "#", "##"}}));
  EXPECT_EQ(EffectRun("LI", 5, 5, 28).run().tokens,
            "SwSwSwSwr"
            "SwSwSwSw"
            "SwSwSwSwr"
            "SwSwSwSw");
}

TEST(Effects, OtherDirectionsWriteNothing) {
  for (int code : {0, 6, 255}) EXPECT_EQ(EffectRun("IT", code, 2, 0).run().tokens, "") << code;
}

}  // namespace
}  // namespace vorka::generation
