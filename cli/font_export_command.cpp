/*
 * Gathers letter records from the named font file or from the installed default font, and prints
 * them as font text only once they are complete, so a failure writes nothing to `out`.
 */
#include "cli/data_commands.h"
#include "cli/reporting.h"
#include "data/default_font.h"
#include "data/font_file.h"
#include "data/font_text.h"
#include "data/outcome.h"
#include "platform/errors.h"
#include "records/fixed_string.h"
#include "tps/file_name.h"

namespace vorka::cli {

int runFontExport(platform::FileSystem& fs, const std::string& file, std::ostream& out, std::ostream& err) {
  std::vector<records::LetterRecord> letters;
  tps::ResolvedName resolved;
  // A name that fails to resolve also takes the reading branch, whose own code is then the one
  // reported.
  if (records::clip(file) == data::kDefaultFontName && tps::resolveFileName(fs, file, &resolved) == kOk &&
      !fs.exists(resolved.path)) {
    if (int code = data::defaultFont(&letters); code != kOk) {
      err << describeFailure("(installed default font)", code) << '\n';
      return kExitFailure;
    }
  } else {
    const data::TableRead read = data::readFontRecords(fs, file, &letters);
    if (read.code != kOk) {
      err << describeFailure(read.file, read.code);
      if (read.code == kInvalidRecordDeclaration) err << " (not a font file)";
      err << '\n';
      return kExitFailure;
    }
  }
  out << data::formatFontText(letters);
  return 0;
}

}  // namespace vorka::cli
