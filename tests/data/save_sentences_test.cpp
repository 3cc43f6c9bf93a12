/*
 * Pins the exact wording of saveSentence by comparing its result with whole literal sentences. A
 * constant table pairs each kind of file listed with each of eight save results, and the first
 * test runs every row through the same SaveFacts. The second test uses facts that themselves
 * contain braces, to show that inserted values are not expanded again. A change of wording
 * therefore has to be made in the table as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "data/outcome.h"

namespace vorka::data {
namespace {

// One row of the table: kind and result are the arguments that choose the sentence, and the
// sentence is what must come back, down to spaces and punctuation.
struct SentenceCase {
  SavedFile kind;
  SaveResult result;
  // A view of a string literal, which lives as long as the program, so the table can be constexpr.
  // Adjacent literals in a row join into one sentence without any separator, so each piece must
  // carry its own space at the join. An empty view means that no text is expected for that pair.
  std::string_view sentence;
};

// Every sentence a save can tell, word for word, with the file written /d/NEW.TPS, the file not
// overwritten /d/OLD.TPS, the reason "R" and the code 5.
constexpr SentenceCase kSentences[] = {
    {SavedFile::messages, SaveResult::notSaved,
     "The messages could not be saved to /d/NEW.TPS (5 Access Denied)."},
    {SavedFile::messages, SaveResult::savedLateCompleted,
     "The messages were saved to /d/NEW.TPS; a write at the end of the save failed (5 Access Denied), but "
     "the "
     "file was completed."},
    {SavedFile::messages, SaveResult::savedLateToComplete,
     "The messages were saved to /d/NEW.TPS, but the file could not be completed (5 Access Denied). It will "
     "be "
     "completed the next time it is opened."},
    {SavedFile::messages, SaveResult::besideNoName,
     "The message file /d/OLD.TPS was not overwritten because R, and no name beside it could be found (5 "
     "Access "
     "Denied). The messages were not saved."},
    {SavedFile::messages, SaveResult::besideNotSaved,
     "The message file /d/OLD.TPS was kept as it was because R; the list could not be saved beside it to "
     "/d/NEW.TPS either (5 Access Denied)."},
    {SavedFile::messages, SaveResult::besideSaved,
     "The message file /d/OLD.TPS was not overwritten because R. The list was saved to /d/NEW.TPS."},
    {SavedFile::messages, SaveResult::besideSavedLateCompleted,
     "The message file /d/OLD.TPS was not overwritten because R. The list was saved to /d/NEW.TPS; a write "
     "at "
     "the end of the save failed (5 Access Denied), but that file was completed."},
    {SavedFile::messages, SaveResult::besideSavedLateToComplete,
     "The message file /d/OLD.TPS was not overwritten because R. The list was saved to /d/NEW.TPS, but that "
     "file could not be completed (5 Access Denied). It will be completed the next time it is opened."},
    {SavedFile::setup, SaveResult::notSaved, "The setup could not be saved to /d/NEW.TPS (5 Access Denied)."},
    {SavedFile::setup, SaveResult::savedLateCompleted,
     "The setup was saved to /d/NEW.TPS; a write at the end of the save failed (5 Access Denied), but the "
     "file "
     "was completed."},
    {SavedFile::setup, SaveResult::savedLateToComplete,
     "The setup was saved to /d/NEW.TPS, but the file could not be completed (5 Access Denied). It will be "
     "completed the next time it is opened."},
    {SavedFile::setup, SaveResult::besideNoName,
     "The setup file /d/OLD.TPS was not overwritten because R, and no name beside it could be found (5 "
     "Access "
     "Denied). The setup was not saved."},
    {SavedFile::setup, SaveResult::besideNotSaved,
     "The setup file /d/OLD.TPS was kept as it was because R; the setup could not be saved beside it to "
     "/d/NEW.TPS either (5 Access Denied)."},
    {SavedFile::setup, SaveResult::besideSaved,
     "The setup file /d/OLD.TPS was not overwritten because R. The setup was saved to /d/NEW.TPS."},
    {SavedFile::setup, SaveResult::besideSavedLateCompleted,
     "The setup file /d/OLD.TPS was not overwritten because R. The setup was saved to /d/NEW.TPS; a write at "
     "the end of the save failed (5 Access Denied), but that file was completed."},
    {SavedFile::setup, SaveResult::besideSavedLateToComplete,
     "The setup file /d/OLD.TPS was not overwritten because R. The setup was saved to /d/NEW.TPS, but that "
     "file "
     "could not be completed (5 Access Denied). It will be completed the next time it is opened."},
    {SavedFile::font, SaveResult::notSaved, "The font could not be saved to /d/NEW.TPS (5 Access Denied)."},
    {SavedFile::font, SaveResult::savedLateCompleted,
     "The font was saved to /d/NEW.TPS; a write at the end of the save failed (5 Access Denied), but the "
     "file "
     "was completed."},
    {SavedFile::font, SaveResult::savedLateToComplete,
     "The font was saved to /d/NEW.TPS, but the file could not be completed (5 Access Denied). It will be "
     "completed the next time it is opened."},
    // A font is never saved beside its file.
    {SavedFile::font, SaveResult::besideNoName, ""},
    {SavedFile::font, SaveResult::besideNotSaved, ""},
    {SavedFile::font, SaveResult::besideSaved, ""},
    {SavedFile::font, SaveResult::besideSavedLateCompleted, ""},
    {SavedFile::font, SaveResult::besideSavedLateToComplete, ""},
};

TEST(SaveSentences, EveryResultOfEveryFileIsItsWholeSentence) {
  // The two paths differ so that a sentence naming the wrong one fails. Only the number 5 is
  // passed in; the words "Access Denied" expected after it must come from saveSentence.
  const SaveFacts facts{.file = "/d/NEW.TPS", .path = "/d/OLD.TPS", .reason = "R", .code = 5};
  for (const SentenceCase& c : kSentences) {
    // Adds the expected sentence to a failure message. For the empty font rows this trace is
    // blank, so the row has to be recognised from the text that was returned.
    SCOPED_TRACE(c.sentence);
    // EXPECT rather than ASSERT, so one wrong sentence does not hide the rows after it.
    EXPECT_EQ(saveSentence(c.kind, c.result, facts), c.sentence);
  }
}

// Each value holds a brace that a repeated or nested replacement would trip over. If the inserted
// path "/d/{file}" were scanned again, it would turn into "/d//d/{code}.TPS", and a further scan
// would put 5 in place of {code}. The reason also ends in a lone "{", which must come through
// although nothing closes it.
TEST(SaveSentences, ValuesAreInsertedAsTheyAreNotReadAsPlaceholders) {
  // A file name or reason that looks like a placeholder is the user's text, not one to fill.
  const SaveFacts facts{.file = "/d/{code}.TPS", .path = "/d/{file}", .reason = "{path} {", .code = 5};
  // This result's sentence uses path, reason and file but does not report the code, so a 5 in the
  // output could only come from expanding the file name.
  EXPECT_EQ(
      saveSentence(SavedFile::setup, SaveResult::besideSaved, facts),
      "The setup file /d/{file} was not overwritten because {path} {. The setup was saved to /d/{code}.TPS.");
}

}  // namespace
}  // namespace vorka::data
