/*
 * Checks the conversion between records and JSON lines in both directions: defaults, accepted
 * values, refusals with their wording, and whole texts of many lines. The helpers parsed and
 * refusal wrap parseRecordLine for the two outcomes, so most checks are one expression over a
 * literal line. Longer texts go through parseRecordLines, which also serves as the reference for
 * parseRecordImages, the reader that may split its input among threads. Records are mostly
 * compared by toBytes, so that padding counts as well as values.
 */
#include "cli/json_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/threads.h"

namespace vorka::cli {
namespace {

using records::LetterRecord;
using records::MessageRecord;
using records::SetupRecord;

// For lines that must be accepted.
template <typename Record>
Record parsed(const std::string& line) {
  Record record;
  std::string error;
  // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
  // value. After a failure the test goes on with whatever the record holds.
  EXPECT_TRUE(parseRecordLine(line, 1, &record, &error)) << line << ": " << error;
  return record;
}

// For lines that must be refused; returns the message so that the caller can compare its wording.
// The line number is merely passed on to appear in that message.
template <typename Record>
std::string refusal(const std::string& line, std::size_t lineNumber = 1) {
  Record record;
  std::string error;
  EXPECT_FALSE(parseRecordLine(line, lineNumber, &record, &error)) << line;
  return error;
}

TEST(JsonLines, AMissingFieldTakesTheRecordsDefault) {
  // The defaults are those of a new message or setup, taken from their own functions, while a
  // letter starts from its plain constructor.
  EXPECT_EQ(parsed<MessageRecord>("{}").toBytes(), MessageRecord::newMessageDefaults().toBytes());
  EXPECT_EQ(parsed<SetupRecord>("{}").toBytes(), SetupRecord::setupDefaults().toBytes());
  EXPECT_EQ(parsed<LetterRecord>("{}").toBytes(), LetterRecord{}.toBytes());

  const MessageRecord m = parsed<MessageRecord>(R"({"MTB:MESSAGETEXT": "HI", "MTB:SCROLLDELAY": 7})");
  // view gives the full stored width, 2 + 253 = 255 characters, whereas clipped, used for FONT
  // below, leaves the trailing blanks off.
  EXPECT_EQ(m.MESSAGETEXT.view(), "HI" + std::string(253, ' '));
  EXPECT_EQ(m.SCROLLDELAY, 7);
  EXPECT_EQ(m.SCROLLDIRECTION, 1);
  EXPECT_EQ(m.ROWDELAY, 20);
  EXPECT_EQ(m.FULLLINESCROLL, 1);
  EXPECT_EQ(m.MESSAGECHAR, 11);
  EXPECT_EQ(m.FONT.clipped(), "DEFFONT.FNT");
  EXPECT_EQ(m.OLDQUAKE, 1);
  EXPECT_EQ(m.ANONYMOUS, 0);
  EXPECT_TRUE(m.SCRIPTNAME.blank());
}

TEST(JsonLines, TakesEveryFieldAndEveryByteAsGiven) {
  const SetupRecord s =
      parsed<SetupRecord>(R"({"CFG:QUAKECFGDIR": "D:\\Q\\", "CFG:NAMELENGTH": 99, "CFG:MESSAGECHAR": 255,)"
                          R"( "CFG:NAMESCRIPT": "\u0000\u00b7\u00ff", "CFG:MAXLINESPERSCRIPT": -32768,)"
                          R"( "CFG:RESERVED1": "", "CFG:RESERVED2": "0123456789"})");
  EXPECT_EQ(s.QUAKECFGDIR.clipped(), "D:\\Q\\");
  EXPECT_EQ(s.NAMELENGTH, 99);
  EXPECT_EQ(s.MESSAGECHAR, 255);
  // The length 3 is needed because the text begins with a zero byte, at which a plain C string
  // would end. Nine blanks then fill the field to 12.
  EXPECT_EQ(s.NAMESCRIPT.view(), std::string("\0\xb7\xff", 3) + std::string(9, ' '));
  EXPECT_EQ(s.MAXLINESPERSCRIPT, -32768);
  EXPECT_EQ(s.RESERVED2.view(), "0123456789");

  // Values a window would not allow are still values of their type: taken as they are.
  const MessageRecord m = parsed<MessageRecord>(
      R"({"MTB:SCROLLDIRECTION": 6, "MTB:SCROLLDELAY": 0, "MTB:ROWDELAY": 255, "MTB:FULLLINESCROLL": 0,)"
      R"( "MTB:ANONYMOUS": 2, "MTB:MESSAGECHAR": 0, "MTB:OLDQUAKE": 0, "MTB:FONT": "",)"
      R"( "MTB:SCRIPTNAME": "ABCDEFGH.CFG"})");
  EXPECT_EQ(m.SCROLLDIRECTION, 6);
  EXPECT_EQ(m.SCROLLDELAY, 0);
  EXPECT_EQ(m.ROWDELAY, 255);
  EXPECT_EQ(m.FULLLINESCROLL, 0);
  EXPECT_EQ(m.ANONYMOUS, 2);
  EXPECT_EQ(m.MESSAGECHAR, 0);
  EXPECT_EQ(m.OLDQUAKE, 0);
  EXPECT_TRUE(m.FONT.blank());
  EXPECT_EQ(m.SCRIPTNAME.view(), "ABCDEFGH.CFG");

  // Together with the -32768 above, this takes both ends of the SHORT range; the next test refuses
  // the value one step beyond each.
  EXPECT_EQ(parsed<SetupRecord>(R"({"CFG:MAXLINESPERSCRIPT": 32767})").MAXLINESPERSCRIPT, 32767);
  const LetterRecord l =
      parsed<LetterRecord>(R"({"FF:LETTER": "\u00b7", "FF:STARTCOL": 2, "FF:ROW4": "X X"})");
  // U+00B7 takes two bytes in UTF-8 but becomes the single byte B7, which fits the one-character
  // field.
  EXPECT_EQ(l.LETTER.view(), "\xb7");
  EXPECT_EQ(l.STARTCOL, 2);
  EXPECT_EQ(l.ROW4.view(), "X X  ");
}

// The rules behind the cases: 20.0 is refused although its value is whole, a repeated field is an
// error instead of the last one winning, and positions and columns count from 1. Positions count
// characters, so the four bytes of U+1F600 stand at position 1. The bad column 18 is the closing
// brace found where a value should be.
TEST(JsonLines, RefusesWithTheLineAndTheField) {
  const struct {
    std::string line;
    // The start of the message, not all of it, so an entry can end before wording it does not pin
    // down. An empty one marks a line that must be accepted.
    std::string error;
  } cases[] = {
      {R"({"MTB:SCROLLDELAY": 256})",
       R"(line 4: field "MTB:SCROLLDELAY": 256 does not fit a BYTE (0 to 255))"},
      {R"({"MTB:MESSAGECHAR": -1})", R"(line 4: field "MTB:MESSAGECHAR": -1 does not fit a BYTE (0 to 255))"},
      {R"({"MTB:ROWDELAY": 18446744073709551615})",
       R"(line 4: field "MTB:ROWDELAY": 18446744073709551615 does not fit a BYTE)"},
      {R"({"MTB:ROWDELAY": 1.5})", R"(line 4: field "MTB:ROWDELAY": expected an integer)"},
      {R"({"MTB:ROWDELAY": 20.0})", R"(line 4: field "MTB:ROWDELAY": expected an integer)"},
      {R"({"MTB:ROWDELAY": "20"})", R"(line 4: field "MTB:ROWDELAY": expected an integer)"},
      {R"({"MTB:ANONYMOUS": true})", R"(line 4: field "MTB:ANONYMOUS": expected an integer)"},
      {R"({"MTB:ANONYMOUS": null})", R"(line 4: field "MTB:ANONYMOUS": expected an integer)"},
      {R"({"MTB:SCRIPTNAME": 12})", R"(line 4: field "MTB:SCRIPTNAME": expected a string)"},
      {R"({"MTB:SCRIPTNAME": "ABCDEFGHI.CFG"})",
       R"(line 4: field "MTB:SCRIPTNAME": 13 characters do not fit its 12)"},
      {R"({"MTB:SCRIPTNAME": "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"})",
       ""},
      {R"({"MTB:MESSAGETEXT": "AB\u0100"})",
       R"(line 4: field "MTB:MESSAGETEXT": character U+0100 at position 3 is above U+00FF)"},
      {"{\"MTB:MESSAGETEXT\": \"\xF0\x9F\x98\x80\"}",
       R"(line 4: field "MTB:MESSAGETEXT": character U+1F600 at position 1 is above U+00FF)"},
      {R"({"MTB:NAMELENGTH": 3})", R"(line 4: field "MTB:NAMELENGTH": unknown field of a message record)"},
      {R"({"CFG:MESSAGETEXT": "A"})", R"(line 4: field "CFG:MESSAGETEXT": unknown field)"},
      {R"({"MESSAGETEXT": "A"})", R"(line 4: field "MESSAGETEXT": unknown field)"},
      {R"({"MTB:ROWDELAY": 1, "MTB:ROWDELAY": 2})", R"(line 4: field "MTB:ROWDELAY": given twice)"},
      {R"({"MTB:ROWDELAY": })", "line 4: bad JSON at column 18: syntax error"},
      {"{\"MTB:MESSAGETEXT\": \"\xff\"}", "line 4: bad JSON"},
      {"[1]", "line 4: expected a JSON object holding one message record"},
      {R"("MTB:MESSAGETEXT")", "line 4: expected a JSON object"},
  };
  for (const auto& c : cases) {
    if (c.error.empty()) {
      // Twelve characters of U+00E9 fit exactly: characters, not UTF-8 bytes, are counted.
      EXPECT_EQ(parsed<MessageRecord>(c.line).SCRIPTNAME.view(), std::string(12, '\xe9'));
      continue;
    }
    // Cuts the message to the length of the expected start; a message shorter than that stays
    // whole and so fails the comparison.
    EXPECT_EQ(refusal<MessageRecord>(c.line, 4).substr(0, c.error.size()), c.error) << c.line;
  }
  // Checked apart from the table, whose lines are all read as message records.
  EXPECT_EQ(refusal<SetupRecord>(R"({"CFG:MAXLINESPERSCRIPT": 32768})"),
            R"(line 1: field "CFG:MAXLINESPERSCRIPT": 32768 does not fit a SHORT (-32768 to 32767))");
  EXPECT_EQ(refusal<SetupRecord>(R"({"CFG:MAXLINESPERSCRIPT": -32769})"),
            R"(line 1: field "CFG:MAXLINESPERSCRIPT": -32769 does not fit a SHORT (-32768 to 32767))");
  EXPECT_EQ(refusal<LetterRecord>(R"({"FF:LETTER": "AB"})"),
            R"(line 1: field "FF:LETTER": 2 characters do not fit its 1)");
}

TEST(JsonLines, NumbersTheLinesOfAFileAndSkipsBlankOnes) {
  std::vector<LetterRecord> letters;
  std::string error;
  ASSERT_TRUE(parseRecordLines("{\"FF:LETTER\": \"B\"}\n\n  \r\n{\"FF:LETTER\": \"A\"}", &letters, &error))
      << error;
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0].LETTER.view(), "B");
  EXPECT_EQ(letters[1].LETTER.view(), "A");

  EXPECT_FALSE(parseRecordLines("{}\r\n\n{\"FF:STARTCOL\": 6}\n{\"FF:ENDCOL\": 999}\n", &letters, &error));
  EXPECT_EQ(error, "line 4: field \"FF:ENDCOL\": 999 does not fit a BYTE (0 to 255)");
  // An empty text is a success with no records, and the vector that held two letters earlier ends
  // up empty: results do not pile up from call to call.
  EXPECT_TRUE(parseRecordLines("", &letters, &error));
  EXPECT_TRUE(letters.empty());
}

// A text large enough to be read in parts by several threads gives the images and the refusal
// of reading its lines in turn: blank lines anywhere (a whole part of them, one at a part's end)
// close up, and a refused line keeps its number in the whole text.
TEST(JsonLines, ALargeTextReadsInPartsAsInTurn) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) {
    // The number in the text and the changing delay make neighbouring records differ, so parts
    // joined in the wrong order would show.
    text += "{\"MTB:MESSAGETEXT\": \"message " + std::to_string(i) +
            "\", \"MTB:SCROLLDELAY\": " + std::to_string(i % 100) + "}\n";
    if (i % 1000 == 7) text += "\n  \r\n";
    // A line takes about 60 bytes, so record 20000 comes near 1.2 million bytes, well before the
    // loop's 3 MiB limit. The mebibyte of empty lines therefore has records on both sides.
    if (i == 20000) text += std::string(std::size_t{1} << 20, '\n');
  }
  std::vector<MessageRecord> inTurn;
  std::string error;
  ASSERT_TRUE(parseRecordLines(text, &inTurn, &error)) << error;
  PackedImages images;
  ASSERT_TRUE(parseRecordImages<MessageRecord>(text, &images, &error)) << error;
  // The size is in bytes, not records: the images lie end to end, record i starting at i * kSize.
  ASSERT_EQ(images.size, inTurn.size() * MessageRecord::kSize);
  for (std::size_t i = 0; i < inTurn.size(); ++i) {
    const MessageRecord::Bytes expected = inTurn[i].toBytes();
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), images.bytes.get() + i * MessageRecord::kSize))
        << "record " << i;
  }
  // Without a final line end, and with a refused line near the end and a later one.
  const std::string refused = text + "{\"MTB:SCROLLDELAY\": 256}\n{}\n{\"MTB:NOSUCH\": 1}";
  // Each round of the loop ends its text with a line end, so the appended bad line is one past
  // their count. The unknown field two lines later must not be reported in its place, even if its
  // part is read first.
  const auto lineOfRefusal = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  std::string inTurnError;
  EXPECT_FALSE(parseRecordLines(refused, &inTurn, &inTurnError));
  EXPECT_FALSE(parseRecordImages<MessageRecord>(refused, &images, &error));
  EXPECT_EQ(error, inTurnError);
  EXPECT_TRUE(error.starts_with("line " + std::to_string(lineOfRefusal) + ": ")) << error;
  // The images of the successful call before are gone too; a refusal leaves no partial or old
  // result behind.
  EXPECT_EQ(images.size, 0u);
  // With every thread refused, the parts are read on this thread alone, to the same end.
  const platform::RefuseThreads refuse;
  ASSERT_TRUE(parseRecordImages<MessageRecord>(text, &images, &error)) << error;
  EXPECT_EQ(images.size, inTurn.size() * MessageRecord::kSize);
  // Shows that the reader did ask for threads and was turned down. Without this, the success above
  // could come from a text too small to be split.
  EXPECT_GT(refuse.refused(), 0u);
}

TEST(JsonLines, WritesFullWidthFieldsInStoredOrderAndReadsThemBack) {
  LetterRecord l;
  l.LETTER = "\xb7";
  l.STARTCOL = 1;
  l.ENDCOL = 2;
  l.ROW1 = "XX";
  // Fields left unset are written too, and texts are padded to their width, so XX becomes five
  // characters.
  EXPECT_EQ(formatRecordLine(l),
            R"({"FF:LETTER":"\u00b7","FF:STARTCOL":1,"FF:ENDCOL":2,"FF:ROW1":"XX   ","FF:ROW2":"     ",)"
            R"("FF:ROW3":"     ","FF:ROW4":"     "})");

  // Every byte value survives the trip, in every text field.
  MessageRecord m;
  std::string all;
  // Holds the values 1 to 255, which exactly fill the 255 characters of the field. The zero byte
  // has no room here and is tried in SCRIPTNAME.
  for (int b = 0; b < 255; ++b) all.push_back(static_cast<char>(b + 1));
  m.MESSAGETEXT = all;
  m.SCRIPTNAME = std::string("\0\"\\\n\x7f\x80", 6);
  m.MESSAGECHAR = 200;
  // The reader fills an absent field with its default, so comparing the bytes would also reveal a
  // field left out of the line when its value differs from that default.
  EXPECT_EQ(parsed<MessageRecord>(formatRecordLine(m)).toBytes(), m.toBytes());
  SetupRecord s = SetupRecord::setupDefaults();
  s.MAXLINESPERSCRIPT = -2;
  EXPECT_EQ(parsed<SetupRecord>(formatRecordLine(s)).toBytes(), s.toBytes());
}

}  // namespace
}  // namespace vorka::cli
