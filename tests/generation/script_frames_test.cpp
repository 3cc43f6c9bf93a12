// The frame list both previews play: the generated scripts read back as pictures and waits.
#include "generation/script_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"
#include "platform/errors.h"

namespace vorka::generation {
namespace {

using testing::glyph;

records::LetterTable hiFont() {
  const std::vector<records::LetterRecord> rows{glyph('H', 1, 3, "X X", "XXX", "X X", "X X"),
                                                glyph('I', 2, 2, " X", " X", " X", " X")};
  return records::LetterTable(rows);
}

// A SAY row of the generated script is the frame's row, whatever the quoting options strip.
TEST(ScriptFrames, ReadsRowsAndWaitsAcrossAChainOfScripts) {
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = "HI";
  message.SCRIPTNAME = "";  // still being typed: the preview names its own scripts
  message.SCROLLDIRECTION = 5;
  message.SCROLLDELAY = 2;
  message.ROWDELAY = 7;
  message.MESSAGECHAR = 'o';
  message.ANONYMOUS = 1;
  message.OLDQUAKE = 0;
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  setup.MAXLINESPERSCRIPT = 5;  // a new script after every frame

  const FrameList list = messageFrames(message, setup, hiFont());
  ASSERT_EQ(list.code, kOk) << list.text;
  ASSERT_EQ(list.frames.size(), 4u);
  const Rows last{"o o o", "ooo o", "o o o", "o o o"};
  EXPECT_EQ(list.frames[0].rows, (Rows{"", "", "", "o o o"}));
  EXPECT_EQ(list.frames[3].rows, last);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(list.frames[i].waits, 2) << i;
  EXPECT_EQ(list.frames[3].waits, 2 + 7) << "the last frame holds the scroll and the row wait";

  // The still banner is the frame the line comes to rest in.
  const std::vector<Rows> still = bannerLines(message, setup, hiFont(), 'o');
  ASSERT_EQ(still.size(), 1u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(records::clip(still[0][k]), last[k]) << k;
}

TEST(ScriptFrames, RefusedSettingsGiveTheirCodeAndNoFrame) {
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = "HI";
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  setup.NAMELENGTH = 40;
  const FrameList list = messageFrames(message, setup, hiFont());
  EXPECT_NE(list.code, kOk);
  EXPECT_FALSE(list.text.empty());
  EXPECT_TRUE(list.frames.empty());
  EXPECT_TRUE(bannerLines(message, setup, hiFont(), 'X').empty());
}

}  // namespace
}  // namespace vorka::generation
