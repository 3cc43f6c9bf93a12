/*
 * Fills a letter table from a font file, or from the installed default font when the default name
 * resolves to a path where nothing exists.
 */
#include "data/generation_letters.h"

#include <vector>

#include "data/default_font.h"
#include "data/font_file.h"
#include "platform/errors.h"
#include "records/fixed_string.h"
#include "tps/file_name.h"

namespace vorka::data {

Outcome loadGenerationLetters(platform::FileSystem& fs, std::string_view fontName,
                              records::LetterTable* table) {
  table->clear();
  const std::string_view name = records::clip(fontName);
  std::vector<records::LetterRecord> letters;
  Outcome outcome;
  if (name == kDefaultFontName) {
    tps::ResolvedName resolved;
    // An existing file is read below even if damaged, so its error reaches the outcome. A name
    // that fails to resolve goes there too.
    if (tps::resolveFileName(fs, name, &resolved) == kOk && !fs.exists(resolved.path)) {
      outcome.code = defaultFont(&letters);
      outcome.file = "(installed default font)";
      *table = records::LetterTable(letters);
      return outcome;
    }
  }
  const TableRead read = readFontRecords(fs, name, &letters);
  *table = records::LetterTable(letters);
  outcome.code = read.code;
  outcome.file = read.file;
  return outcome;
}

}  // namespace vorka::data
