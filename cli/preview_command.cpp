/*
 * Draws a text as a banner with the letters of a font file. runPreview loads the letter records,
 * puts the text into a default message, lays it out with the default setup, then takes one line at
 * a time and prints its rendered rows. Rows pass through printable on their way out.
 */
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/input_files.h"
#include "generation/layout.h"
#include "generation/render.h"
#include "records/fixed_string.h"
#include "records/letter_table.h"

namespace vorka::cli {
namespace {

// A glyph cell that is neither ink nor blank reaches the terminal as '?' unless it is printable
// ASCII: a font's control bytes must not drive the terminal.
std::string printable(std::string_view row) {
  std::string out(row);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code > 0x7E) c = '?';
  }
  return out;
}

}  // namespace

int runPreview(platform::FileSystem& fs, const std::string& text, const std::string& fontFile,
               std::ostream& out, std::ostream& err) {
  std::vector<records::LetterRecord> rows;
  std::string error;
  if (!loadRecords(fs, fontFile, &rows, &error)) {
    err << error << '\n';
    return kExitFailure;
  }
  const records::LetterTable letters(rows);

  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  message.MESSAGETEXT = text;
  const records::SetupRecord setup = records::SetupRecord::setupDefaults();
  generation::GenerationState state;
  generation::computeLayout(state, message, setup);
  // takeNextLine draws on this text, so it has to be set before the loop starts.
  state.remainingText = message.MESSAGETEXT.view();

  constexpr std::uint8_t kInk = '#';
  bool first = true;
  while (generation::takeNextLine(state)) {
    generation::renderLine(state, letters, kInk);
    // Separates banner lines with one empty line, with none before the first or after the last:
    // two lines give one gap.
    if (!first) out << '\n';
    first = false;
    for (const generation::Row& row : state.displayRows) out << printable(records::clip(row)) << '\n';
  }
  return 0;
}

}  // namespace vorka::cli
