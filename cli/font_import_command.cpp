/*
 * Turns a text into letter records and hands their byte images to importTable as the content of a
 * font file. Reading and parsing both finish before importTable is called, so a refused input
 * never gets that far.
 */
#include "cli/data_commands.h"
#include "cli/input_files.h"
#include "cli/reporting.h"
#include "cli/table_import.h"
#include "data/figlet_font.h"
#include "data/font_text.h"
#include "data/system_declarations.h"
#include "platform/errors.h"

namespace vorka::cli {

int runFontImport(platform::FileSystem& fs, const FontImportArguments& arguments, std::istream& in,
                  std::ostream& out, std::ostream& err) {
  std::string text;
  if (int code = readInput(fs, arguments.textFile, in, &text); code != kOk) {
    err << describeFailure(inputName(arguments.textFile), code) << "; nothing was written\n";
    return kExitFailure;
  }
  std::vector<records::LetterRecord> letters;
  std::string error;
  // Either parser returns a code and puts its reason in `error`; the reason is printed, not the
  // code.
  const int parsed = arguments.source == FontSource::kFiglet ? data::parseFigletFont(text, &letters, &error)
                                                             : data::parseFontText(text, &letters, &error);
  if (parsed != kOk) {
    err << inputName(arguments.textFile) << ": " << error << "; nothing was written\n";
    return kExitFailure;
  }
  const auto images = imagesOf(letters);
  const TableImport request{arguments.file, &data::fontDeclaration(), "letter", arguments.allowEmpty};
  std::string written;
  // No message is added here on failure: importTable is given `err` for that.
  if (importTable(fs, request, images, &written, err) != 0) return kExitFailure;
  out << "Wrote " << letters.size() << (letters.size() == 1 ? " letter to " : " letters to ") << written
      << '\n';
  return 0;
}

}  // namespace vorka::cli
