/*
 * Checks the text form of a font in both directions: formatFontText turns letter records into
 * text, parseFontText reads text back, and columnBounds finds the first and last column with ink.
 * Round trips are compared through stored bytes, so a record that merely looks alike is not
 * enough. Hand-made cases pin the exact text, the tolerated spellings and the error messages,
 * while random records and damaged texts look for inputs nobody listed.
 */
#include "data/font_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/data_files.h"

namespace vorka::data {
namespace {

using records::LetterRecord;

using vorka::testing::glyph;

// Records compare as their stored byte images, so a difference in any byte, trailing spaces
// included, is a difference.
void expectSameRecords(const std::vector<LetterRecord>& got, const std::vector<LetterRecord>& want) {
  // A size mismatch has to end the helper here, or the loop could index past the end of a shorter
  // got. ASSERT_EQ returns from this helper alone; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].toBytes(), want[i].toBytes()) << "record " << i;
  }
}

std::vector<LetterRecord> roundTrip(const std::vector<LetterRecord>& letters) {
  std::vector<LetterRecord> back;
  std::string error;
  // EXPECT_EQ is used because ASSERT_EQ does not compile in a function that returns a value. After
  // a failed parse the caller still compares back, so a second failure may follow.
  EXPECT_EQ(parseFontText(formatFontText(letters), &back, &error), kOk) << error;
  return back;
}

TEST(FontText, ColumnBoundsCountOnlyUpperCaseX) {
  struct Case {
    LetterRecord letter;
    ColumnBounds want;
  };
  // Columns count from 1 and the result spans all four rows: " X" has ink in column 2 and "    X"
  // in column 5, which gives {2, 5}. The stored bounds, the last two glyph arguments, play no
  // part: 9, 9 still gives {3, 3}. Without ink the result is {0, 0}.
  const Case cases[] = {
      {glyph("A", "", "  X", "", "", 9, 9), {3, 3}},
      {glyph("A", " X", "", "", "    X", 0, 0), {2, 5}},
      {glyph("A", "", "", "", "", 1, 1), {0, 0}},
      {glyph("A", "x#xx.", "  x", "", "", 0, 0), {0, 0}},  // other bytes are not ink
      {glyph("A", "X   X", "", "", "", 0, 0), {1, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(columnBounds(c.letter), c.want) << c.letter.ROW1.view() << "|" << c.letter.ROW2.view();
  }
}

TEST(FontText, FormatWritesTheDocumentedForm) {
  // A bounds line appears where the stored bounds differ from those of the rows. "A" has ink in
  // columns 1 to 3 and stores 1, 3, so none is written; the backslash letter has no upper-case X
  // but stores 2, 2, so "bounds 2 2" follows. A blank cell becomes ".", which is why a real "."
  // needs the escape \x2E.
  const std::string text = formatFontText({
      glyph("A", " X", "X X", "XXX", "X X", 1, 3),
      glyph(" ", "", "", "", "", 0, 0),
      glyph("\\", "x.\\#", std::string_view("\xE9\0", 2), "", "", 2, 2),
  });
  ASSERT_TRUE(text.starts_with("# "));
  // Cuts off the leading comment, so its wording can change without breaking the comparison.
  const std::string body = text.substr(text.find("\nletter"));
  EXPECT_EQ(body,
            "\nletter A\n.X...\nX.X..\nXXX..\nX.X..\n"
            "\nletter \\x20\n.....\n.....\n.....\n.....\n"
            "\nletter \\x5C\nx\\x2E\\x5C\\x23.\n\\xE9\\x00...\n.....\n.....\nbounds 2 2\n");
}

TEST(FontText, RoundTripKeepsEveryRecordExactly) {
  const std::vector<LetterRecord> tricky = {
      glyph("A", " X", "X X", "XXX", "X X", 1, 3),
      glyph("\xE9", "XX", "", "", "", 1, 2),                             // byte above 127 as LETTER
      glyph(std::string_view("\0", 1), "X", "", "", "", 1, 1),           // NUL as LETTER
      glyph(" ", "", "", "", "", 0, 0),                                  // a glyph without ink
      glyph("#", "x x x", " xXx ", "", "", 3, 3),                        // lower-case x in rows
      glyph("[", "XX", "X", "X", "XX", 0, 0),                            // bounds not from the rows
      glyph("]", "", "", "", "", 2, 4),                                  // bounds without ink
      glyph("x", "X", "", "", "", 1, 5),                                 //
      glyph("\\", "\\.#\t\x7F", "\x01\xFF...", "  .  ", "#X#X#", 2, 4),  // bytes the form escapes
      glyph("A", "XXXXX", "", "", "", 1, 5),                             // a duplicate letter stays
  };
  expectSameRecords(roundTrip(tricky), tricky);
  // No records must still give a text that parses, to an empty list.
  expectSameRecords(roundTrip({}), {});
}

TEST(FontText, RoundTripOfRandomRecordsAndParsingOfRandomBytes) {
  // The fixed seed lets a failing run be repeated with the same standard library.
  std::mt19937 random(20240505);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<LetterRecord> letters(300);
  for (LetterRecord& letter : letters) {
    LetterRecord::Bytes image;
    for (auto& b : image) b = static_cast<std::uint8_t>(byte(random));
    letter = LetterRecord::fromBytes(image);
  }
  expectSameRecords(roundTrip(letters), letters);

  // Damaged texts: every parse either succeeds or names a line, and never crashes.
  const std::string good = formatFontText(letters);
  for (int i = 0; i < 500; ++i) {
    // Keeps a prefix of 0 to 255 * 40 = 10200 bytes, so the cut can fall inside a letter, a row or
    // an escape.
    std::string text = good.substr(0, static_cast<std::size_t>(byte(random)) * 40);
    // Up to three bytes are then overwritten. A draw of 0 above leaves an empty text, which must
    // skip this loop because the index is taken modulo the size.
    for (int k = 0; k < 3 && !text.empty(); ++k) {
      text[static_cast<std::size_t>(byte(random) * 97) % text.size()] = static_cast<char>(byte(random));
    }
    std::vector<LetterRecord> out;
    std::string error;
    if (parseFontText(text, &out, &error) != kOk) {
      EXPECT_TRUE(error.starts_with("line ")) << error;
    }
  }
}

TEST(FontText, ParseAcceptsHandWrittenText) {
  // Mixes line endings, trailing blanks, comments between rows and lower-case hex digits. The row
  // \x58\x2e\x20.. decodes to "X", "." and three spaces, and its escaped X counts as ink: it moves
  // the first column of "a" to 1, while row 2 puts the last at 4.
  const std::string_view text =
      "# hand-written\r\n"
      "letter a  \r\n"
      "..X..\r\n"
      "\r\n"
      "# a comment between rows\n"
      ".XxX.\t\n"
      "..X..\n"
      "\\x58\\x2e\\x20..\n"
      "letter \\xe9\n"
      "X....\n.....\n.....\n....X\n"
      "bounds  0   0\n"
      "letter \\\n"
      ".....\n.....\n.....\n.....\n";
  std::vector<LetterRecord> out;
  std::string error;
  ASSERT_EQ(parseFontText(text, &out, &error), kOk) << error;
  // Without a bounds line the bounds come from the rows, as 1, 4 for "a". An explicit line wins:
  // \xE9 has ink in columns 1 and 5 but keeps 0, 0.
  expectSameRecords(out, {
                             glyph("a", "  X", " XxX", "  X", "X.", 1, 4),
                             glyph("\xE9", "X", "", "", "    X", 0, 0),
                             glyph("\\", "", "", "", "", 0, 0),
                         });
}

TEST(FontText, ParseErrorsNameTheLine) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {"X....\n", "line 1: expected a letter line"},
      {"# c\nletterA\n", "line 2: expected a letter line"},
      {"letter\n", "line 1: the letter must be one character from \"!\" to \"~\" or an escape \\xNN"},
      {"letter AB\n", "line 1: the letter must be one character from \"!\" to \"~\" or an escape \\xNN"},
      {"letter \\x4\n", "line 1: the letter must be one character from \"!\" to \"~\" or an escape \\xNN"},
      {"letter \\x4G\n", "line 1: the letter must be one character from \"!\" to \"~\" or an escape \\xNN"},
      {"letter \xE9\n", "line 1: the letter must be one character from \"!\" to \"~\" or an escape \\xNN"},
      {"letter A\n.....\n....\n", "line 3: row 2 of letter \"A\" has 4 cells; a row has five"},
      {"letter A\n......\n", "line 2: row 1 of letter \"A\" has 6 cells; a row has five"},
      {"letter A\nX X X\n", "line 2: row 1 of letter \"A\": a blank cell is written \".\""},
      {"letter \\x00\n\\xZZ...\n", "line 2: row 1 of letter \\x00: \"\\\" must start an escape \\xNN"},
      {"letter A\n..\xE9..\n",
       "line 2: row 1 of letter \"A\": the byte \\xE9 must be written as an escape \\xNN"},
      {"letter A\n.....\n.....\n", "line 1: letter \"A\" has 2 of its four rows"},
      {"letter A\n.....\nletter B\n", "line 3: letter \"A\" has 1 of its four rows"},
      {"letter A\n.....\nbounds 1 1\n", "line 3: letter \"A\" has 1 of its four rows"},
      {"letter A\n.....\n.....\n.....\n.....\n.....\n", "line 6: expected a letter line or a bounds line"},
      {"letter A\n.....\n.....\n.....\n.....\nbounds 1\n",
       "line 6: a bounds line holds two numbers from 0 to 255"},
      {"letter A\n.....\n.....\n.....\n.....\nbounds 1 256\n",
       "line 6: a bounds line holds two numbers from 0 to 255"},
      {"letter A\n.....\n.....\n.....\n.....\nbounds 1 2 3\n",
       "line 6: a bounds line holds two numbers from 0 to 255"},
      {"letter A\n.....\n.....\n.....\n.....\nbounds -1 2\n",
       "line 6: a bounds line holds two numbers from 0 to 255"},
      {"letter A\n.....\n.....\n.....\n.....\nbounds 1 2\n\nbounds 1 2\n",
       "line 8: a second bounds line for letter \"A\""},
      {"bounds 1 2\n", "line 1: expected a letter line"},
  };
  for (const Case& c : cases) {
    // Starts with one record so that the size check below notices a failed parse that clears or
    // extends the output.
    std::vector<LetterRecord> out(1);
    std::string error;
    EXPECT_EQ(parseFontText(c.text, &out, &error), kInvalidDataFile) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(out.size(), 1u) << "a failed parse leaves the output alone: " << c.text;
  }
}

}  // namespace
}  // namespace vorka::data
