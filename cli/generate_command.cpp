/*
 * Loads a message, a setup and a font from JSON-lines files, generates the message's scripts and
 * prints the result text. Generation starts only when all three inputs have loaded.
 */
#include <vector>

#include "cli/commands.h"
#include "cli/input_files.h"
#include "cli/reporting.h"
#include "generation/generate.h"
#include "generation/script_warnings.h"
#include "records/letter_table.h"

namespace vorka::cli {

int runGenerate(platform::FileSystem& fs, const GenerateArguments& arguments, std::ostream& out,
                std::ostream& err) {
  records::MessageRecord message;
  records::SetupRecord setup;
  std::vector<records::LetterRecord> letters;
  std::string error;
  // The chain stops at the first file that fails, so `error` describes that one and the later
  // files are not read.
  if (!loadOneRecord(fs, arguments.messageFile, &message, &error) ||
      !loadOneRecord(fs, arguments.setupFile, &setup, &error) ||
      !loadRecords(fs, arguments.fontFile, &letters, &error)) {
    err << error << '\n';
    return kExitFailure;
  }

  generation::GenerationState state;
  const records::LetterTable table(letters);
  const generation::GenerationResult result =
      generation::generateMessageScript(fs, message, setup, table, state);
  if (result.code != 0) {
    err << describeFailure(result.file, result.code) << '\n';
    return kExitFailure;
  }
  out << result.text << '\n';
  // Warnings go to `err` after the result and leave the exit status at 0.
  for (const std::string& warning : generation::scriptWarnings(result, message, table, arguments.fontFile))
    err << "warning: " << warning << '\n';
  return 0;
}

}  // namespace vorka::cli
