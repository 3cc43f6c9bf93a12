#include "cli/data_commands.h"
#include "cli/input_files.h"
#include "data/figlet_font.h"
#include "data/font_file.h"
#include "data/font_text.h"
#include "data/outcome.h"
#include "platform/errors.h"

namespace vorka::cli {

int runFontImport(platform::FileSystem& fs, const std::string& textFile, const std::string& file,
                  std::ostream& out, std::ostream& err, FontSource source) {
  std::string text;
  if (int code = readWholeFile(fs, textFile, &text); code != kOk) {
    err << data::describeFailure(textFile, code) << '\n';
    return kExitFailure;
  }
  std::vector<records::LetterRecord> letters;
  std::string error;
  const int parsed = source == FontSource::kFiglet ? data::parseFigletFont(text, &letters, &error)
                                                   : data::parseFontText(text, &letters, &error);
  if (parsed != kOk) {
    err << textFile << ": " << error << '\n';
    return kExitFailure;
  }
  std::string written;
  bool durable = false;
  if (int code = data::writeFontRecords(fs, file, letters, &written, &durable); code != kOk) {
    // A failure after the commit made the font durable leaves only the file to be completed.
    err << data::describeFailure(written, code)
        << (durable ? "; the letters were written, and the file will be completed the next time it is opened"
                    : "")
        << '\n';
    return kExitFailure;
  }
  out << "Wrote " << letters.size() << (letters.size() == 1 ? " letter to " : " letters to ") << written
      << '\n';
  return 0;
}

}  // namespace vorka::cli
