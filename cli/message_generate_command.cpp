#include "cli/data_commands.h"
#include "cli/reporting.h"
#include "cli/working_files.h"
#include "data/generation_letters.h"
#include "data/outcome.h"
#include "generation/generate.h"
#include "generation/script_warnings.h"
#include "platform/errors.h"

namespace vorka::cli {

int runGenerateStored(platform::FileSystem& fs, int position, std::ostream& out, std::ostream& err) {
  records::SetupRecord cfg;
  records::MessageRecord message;
  std::string error;
  if (!readWorkingSetup(fs, false, &cfg, &error) || !readWorkingMessage(fs, position, &message, &error)) {
    err << error << '\n';
    return kExitFailure;
  }
  // As in the window: the letters come from the message's own font at the moment it is generated,
  // and a font that cannot be read draws every letter as missing.
  records::LetterTable letters;
  const data::Outcome font = data::loadGenerationLetters(fs, message.FONT.view(), &letters);
  if (!font.ok()) {
    err << "warning: " << describeFailure(font.file, font.code)
        << " (the message is drawn without its font)\n";
  }
  generation::GenerationState state;
  const generation::GenerationResult result =
      generation::generateMessageScript(fs, message, cfg, letters, state);
  if (result.code != kOk) {
    err << describeFailure(result.file, result.code) << '\n';
    return kExitFailure;
  }
  out << result.text << '\n';
  // A font that could not be read was reported above; its glyphs are not counted again.
  for (const std::string& warning : generation::scriptWarnings(
           result, message, letters, font.ok() ? message.FONT.clipped() : std::string_view()))
    err << "warning: " << warning << '\n';
  return 0;
}

}  // namespace vorka::cli
