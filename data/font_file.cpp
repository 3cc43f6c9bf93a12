/*
 * Converts between font files and letter records. Reading and writing both go through
 * fontDeclaration() and the fixed-size byte image of a LetterRecord, so the two directions must
 * agree on that layout. The editor's load and save wrap the plain record functions and turn their
 * codes into notices. A load that fails or breaks off also blanks the shared font name, which is
 * the name a later save is given.
 */
#include "data/font_file.h"

#include "data/system_declarations.h"
#include "data/table_rewrite.h"
#include "platform/errors.h"

namespace vorka::data {

using records::LetterRecord;

int applyFontNameRule(std::string_view chosenPath, FontFileName* name, std::string* refusal) {
  const std::string_view path = records::clip(chosenPath);
  const std::size_t slash = path.find_last_of("/\\");
  // The search starts after the last separator. In "/my.dir/BIG" it starts at index 8 and finds no
  // dot, so substr keeps the whole path.
  const std::size_t dot = path.find('.', slash == std::string_view::npos ? 0 : slash + 1);
  const std::string result = std::string(path.substr(0, dot)) + ".FNT";
  // The limit counts the added extension: a 61-character stem gives 65 and passes, one of 62 is
  // refused. The check comes before the assignment so that *name stays unchanged on refusal.
  if (result.size() > FontFileName::kWidth) {
    *refusal = "The font file name " + result + " is longer than " + std::to_string(FontFileName::kWidth) +
               " characters. Choose a shorter path.";
    return kInvalidFilename;
  }
  *name = result;
  return kOk;
}

TableRead readFontRecords(platform::FileSystem& fs, std::string_view name,
                          std::vector<LetterRecord>* letters) {
  letters->clear();
  // first<kSize>() requires an image of at least kSize bytes; a shorter one would be undefined
  // behaviour.
  return readTable(fs, name, fontDeclaration(), [letters](std::span<const std::uint8_t> image) {
    letters->push_back(LetterRecord::fromBytes(image.first<LetterRecord::kSize>()));
  });
}

Outcome readFontFile(platform::FileSystem& fs, FontFileName* name, EditorLetterTable* table, FontLoad* how) {
  table->empty();
  std::vector<LetterRecord> letters;
  const TableRead read = readFontRecords(fs, name->clipped(), &letters);
  // Runs after a broken-off read too, so the letters that did arrive reach the table and are
  // sorted.
  for (const LetterRecord& letter : letters) table->appendAsRead(letter);
  table->sortByLetter();
  Outcome outcome{read.code, read.file, ""};
  if (read.end == ReadEnd::kNotOpened) {
    *how = FontLoad::kFailed;
    outcome.notice = "The font file " + read.file + " could not be opened (" + codeAndText(read.code) + ").";
  } else if (read.end == ReadEnd::kBrokenOff) {
    *how = FontLoad::kPartial;
    outcome.notice = "The font file " + read.file + " could not be read to its end (" +
                     codeAndText(read.code) + "); the " + std::to_string(read.records) +
                     " letters read are shown. Save the font under a name of your choice.";
  } else {
    *how = FontLoad::kLoaded;
  }
  if (*how != FontLoad::kLoaded) *name = "";
  return outcome;
}

int writeFontRecords(platform::FileSystem& fs, std::string_view name,
                     const std::vector<LetterRecord>& letters, std::string* file, bool* durable,
                     bool* complete) {
  std::vector<std::vector<std::uint8_t>> images;
  images.reserve(letters.size());
  for (const LetterRecord& letter : letters) {
    const LetterRecord::Bytes bytes = letter.toBytes();
    images.emplace_back(bytes.begin(), bytes.end());
  }
  return rewriteTable(fs, name, fontDeclaration(), images, file, {}, durable, {}, complete);
}

Outcome writeFontFile(platform::FileSystem& fs, const FontFileName& name, const EditorLetterTable& table,
                      bool* durable) {
  Outcome outcome;
  // Gives the notice a file name even if the write fails before setting one.
  outcome.file = std::string(name.clipped());
  bool saved = false;
  bool complete = false;
  outcome.code = writeFontRecords(fs, name.clipped(), table.entries(), &outcome.file, &saved, &complete);
  // Set before the early return, so the caller gets it on success and on failure.
  if (durable != nullptr) *durable = saved;
  outcome.saved = saved;
  if (outcome.code == kOk) return outcome;
  // Reached only on failure, so a successful save leaves completed false.
  outcome.completed = saved && complete;
  // A failure after the commit made the new font durable leaves only the file to be completed.
  outcome.notice = saveSentence(SavedFile::font,
                                !saved     ? SaveResult::notSaved
                                : complete ? SaveResult::savedLateCompleted
                                           : SaveResult::savedLateToComplete,
                                {.file = outcome.file, .path = "", .reason = "", .code = outcome.code});
  return outcome;
}

}  // namespace vorka::data
