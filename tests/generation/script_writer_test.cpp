#include "generation/script_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"

namespace vorka::generation {
namespace {

TEST(ScriptWriter, SayLineForms) {
  struct Case {
    std::string_view row;
    bool anonymous, oldQuake;
    std::string_view want;
  };
  const Case cases[] = {
      {"* *", false, false, "SAY \"* *\""},
      {"* *", false, true, "SAY \"* *"},
      {"* *", true, false, "SAY \"\r* *\""},
      {"* *", true, true, "SAY \"\r* *"},
      {"* *   ", false, false, "SAY \"* *\""},  // the row is clipped
      {"", false, false, "SAY \"\""},
      {"    ", false, true, "SAY \""},
      {" \x8b", false, true, "SAY \" \x8b"},  // leading blanks and any byte stay
      // but a line feed, which would end the script line inside the text, is a blank
      {"*\n*", false, false, "SAY \"* *\""},
      {"* \n", true, true, "SAY \"\r*"},
  };
  for (const Case& c : cases) EXPECT_EQ(sayLine(c.row, c.anonymous, c.oldQuake), c.want) << c.row;
}

TEST(ScriptWriter, WaitLinesHoldExactlyTheWaits) {
  struct Case {
    int n;
    std::vector<std::size_t> lengths;  // of each line
  };
  const Case cases[] = {
      {0, {0}}, {1, {4}}, {3, {14}}, {204, {1019}}, {205, {1019, 4}}, {255, {1019, 254}}, {408, {1019, 1019}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = waitLines(c.n);
    std::vector<std::size_t> lengths;
    std::string joined;
    for (const std::string& line : lines) {
      lengths.push_back(line.size());
      joined += line + ";";
    }
    EXPECT_EQ(lengths, c.lengths) << c.n;
    std::string want;
    for (int i = 0; i < c.n; ++i) want += "WAIT;";
    if (c.n > 0) {
      EXPECT_EQ(joined, want) << c.n;  // every line is WAIT;WAIT;...WAIT
    }
  }
  EXPECT_EQ(waitLines(3), std::vector<std::string>{"WAIT;WAIT;WAIT"});
}

TEST(ScriptWriter, ContinuationNames) {
  struct Case {
    std::string_view name;
    int counter;
    std::string_view want;
  };
  const Case cases[] = {
      {"HELLO.CFG   ", 1, "HELLO.001"},
      {"HELLO.CFG", 12, "HELLO.012"},
      {"HELLO", 2, "002"},
      {"A.B.C", 999, "A.999"},
      {"ABCDEFGH.CFG", 7, "ABCDEFGH.007"},
      {"ABCDEFGHI.CF", 7, "ABCDEFGHI.00"},  // too long: cut to 12, refused before any writing
      {"SUB\\X.CFG", 3, "SUB\\X.003"},
  };
  for (const Case& c : cases) EXPECT_EQ(continuationName(c.name, c.counter), c.want) << c.name;
}

struct WriterRun {
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
  GenerationState state;
  testing::RecordingOutput output;
};

// One SAY group and one scroll wait per frame, MAXLINESPERSCRIPT 150.
TEST(ScriptWriter, ContinuationWorkedExample) {
  WriterRun r;
  r.message.SCRIPTNAME = "HELLO.CFG";
  r.message.SCROLLDELAY = 2;
  r.setup.QUAKECFGDIR = "C:\\Q\\";
  ScriptWriter w(r.message, r.setup, r.state, &r.output);
  w.start();
  const int frames = 31 + 30 + 30 + 5;
  for (int i = 0; i < frames; ++i) {
    r.state.displayRows = {"#", "", "", std::to_string(i)};
    w.writeSayGroup();
    w.checkForContinuation();
    w.writeScrollWait();
  }
  w.finish();
  ASSERT_TRUE(w.ok());
  ASSERT_EQ(r.output.scripts.size(), 4u);
  EXPECT_EQ(r.output.scripts[0].name, "C:\\Q\\HELLO.CFG");
  EXPECT_EQ(r.output.scripts[1].name, "C:\\Q\\HELLO.001");
  EXPECT_EQ(r.output.scripts[3].name, "C:\\Q\\HELLO.003");
  // First script: 31 SAY groups, 30 wait lines, then the EXEC line.
  const auto& first = r.output.scripts[0].lines;
  ASSERT_EQ(first.size(), 31u * 4 + 30 + 1);
  EXPECT_EQ(first[first.size() - 2], "SAY \"30");  // the last row of frame 31 (OLDQUAKE 1)
  EXPECT_EQ(first.back(), "EXEC HELLO.001");
  // Following scripts start with the wait of the frame that ended their predecessor.
  for (std::size_t s = 1; s <= 2; ++s) {
    const auto& lines = r.output.scripts[s].lines;
    ASSERT_EQ(lines.size(), 1 + 30u * 4 + 29 + 1) << s;
    EXPECT_EQ(lines.front(), "WAIT;WAIT");
    EXPECT_EQ(lines.back(), "EXEC HELLO.00" + std::to_string(s + 1));
  }
  const auto& last = r.output.scripts[3].lines;
  EXPECT_EQ(last.size(), 1 + 5u * 4 + 5);  // no EXEC line in the last script
  EXPECT_EQ(last.back(), "WAIT;WAIT");
  EXPECT_EQ(r.state.scriptCounter, 3);
}

TEST(ScriptWriter, LongWaitsCountEveryLine) {
  // Two frames of 205 scroll waits with MAXLINESPERSCRIPT 7: each wait takes two counted lines,
  // so the second SAY group sees 4 + 2 + 4 = 10.
  WriterRun r;
  r.message.SCRIPTNAME = "W";
  r.message.SCROLLDELAY = 205;
  r.setup.MAXLINESPERSCRIPT = 7;
  ScriptWriter w(r.message, r.setup, r.state, &r.output);
  w.start();
  for (int i = 0; i < 2; ++i) {
    w.writeSayGroup();
    w.checkForContinuation();
    w.writeScrollWait();
  }
  w.finish();
  ASSERT_EQ(r.output.scripts.size(), 2u);
  EXPECT_EQ(r.output.scripts[0].lines.size(), 4u + 2 + 4 + 1);
  EXPECT_EQ(r.output.scripts[0].lines.back(), "EXEC 001");
  EXPECT_EQ(r.output.scripts[1].lines, (std::vector<std::string>{waitLines(204)[0], "WAIT"}));
}

TEST(ScriptWriter, DryRunCountsWithoutOutput) {
  WriterRun r;
  r.message.SCRIPTNAME = "X.CFG";
  r.setup.MAXLINESPERSCRIPT = 5;
  ScriptWriter w(r.message, r.setup, r.state, nullptr);
  w.start();
  for (int i = 0; i < 9; ++i) {
    w.writeSayGroup();
    w.checkForContinuation();
    w.writeRowWait();
  }
  w.finish();
  EXPECT_TRUE(w.ok());
  EXPECT_EQ(r.state.scriptCounter, 8);  // every SAY group after the first reaches 5 or more
  EXPECT_EQ(r.state.currentScriptName.clipped(), "X.008");
}

}  // namespace
}  // namespace vorka::generation
