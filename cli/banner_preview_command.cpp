/*
 * Draws a message banner as text on a terminal, either as a still picture or as timed frames. The
 * setup record is read first, then the message comes from a stored position or is made from the
 * text and font of the request. Its letters are loaded next, and the result goes to one of the two
 * drawing paths, both of which print rows through the same conversion. Pictures go to one stream
 * and warnings and errors to the other, so a warning does not mix with the drawing.
 */
#include <chrono>
#include <thread>

#include "cli/data_commands.h"
#include "cli/input_files.h"
#include "cli/reporting.h"
#include "cli/working_files.h"
#include "data/default_font.h"
#include "data/generation_letters.h"
#include "data/outcome.h"
#include "generation/generate.h"
#include "generation/script_frames.h"
#include "platform/errors.h"
#include "records/fixed_string.h"

namespace vorka::cli {
namespace {

// Stands for ink on the screen, and is also the character the still picture is drawn with.
constexpr char kInk = '#';

// A row as the terminal shows it: the ink character as '#', other bytes made safe.
std::string shownRow(std::string_view row, std::uint8_t ink) {
  // Ink is replaced before terminalText runs, so an ink byte that terminalText would alter still
  // appears as '#'.
  std::string text(records::clip(row));
  for (char& c : text) {
    // The cast matters where char is signed: a byte of 200 would be held as -56 and would not
    // equal an ink of 200.
    if (static_cast<std::uint8_t>(c) == ink) c = kInk;
  }
  return terminalText(text);
}

// The letters for a preview: the message's font by the generation rule, or a font given on the
// command line, which may also be a JSON-lines file of letter records.
bool loadLetters(platform::FileSystem& fs, const std::string& font, bool given, records::LetterTable* letters,
                 std::ostream& err) {
  const data::Outcome outcome = data::loadGenerationLetters(fs, font, letters);
  if (outcome.ok()) return true;
  // Only this code leads to a second attempt, with the file read as letter records. If that fails
  // too, the first outcome is the one reported.
  if (given && outcome.code == kInvalidDataFile) {
    std::vector<records::LetterRecord> rows;
    std::string error;
    if (loadRecords(fs, font, &rows, &error)) {
      *letters = records::LetterTable(rows);
      return true;
    }
  }
  if (given) {
    err << describeFailure(outcome.file, outcome.code) << '\n';
    return false;
  }
  // A message's own font is not essential: failing to load it gives a warning and the preview goes
  // on, whereas a font named in the request ends it.
  err << "warning: " << describeFailure(outcome.file, outcome.code)
      << " (the message is drawn without its font)\n";
  return true;
}

// Warns of the letters of `text` that `letters` has no glyph for (drawn as a gap), each once.
void warnMissingLetters(std::string_view text, const records::LetterTable& letters, std::ostream& err) {
  // Collects each missing letter once, in order of appearance: "ABBA" without a B in the font
  // gives a single 'B'. Spaces are not reported.
  std::string missing;
  for (const char c : records::clip(text)) {
    if (c != ' ' && letters.find(c) == nullptr && missing.find(c) == std::string::npos) missing.push_back(c);
  }
  if (missing.empty()) return;
  err << "warning: the font has no letter for";
  for (const char c : missing) err << " '" << terminalText(std::string_view(&c, 1)) << "'";
  err << " (drawn as a gap)\n";
}

// The same ink goes into bannerLines and shownRow, so the message's own drawing character plays no
// part here. An empty line separates the banner lines.
void drawStill(const records::MessageRecord& message, const records::SetupRecord& cfg,
               const records::LetterTable& letters, std::ostream& out) {
  bool first = true;
  for (const generation::Rows& line :
       generation::bannerLines(message, cfg, letters, static_cast<std::uint8_t>(kInk))) {
    if (!first) out << '\n';
    first = false;
    for (const generation::Row& row : line) out << shownRow(row, static_cast<std::uint8_t>(kInk)) << '\n';
  }
}

// Plays the frames of the message's scripts, as generation writes them.
int animate(const records::MessageRecord& message, const records::SetupRecord& cfg,
            const records::LetterTable& letters, bool redraw, const FrameSleeper& sleep, std::ostream& out,
            std::ostream& err) {
  const generation::FrameList list = generation::messageFrames(message, cfg, letters);
  if (list.code != kOk) {
    err << list.code << ' ' << list.text << '\n';
    return kExitFailure;
  }
  // The frames are drawn with the message's effective character, so shownRow needs that one to
  // recognise the ink.
  const std::uint8_t ink = generation::effectiveMessageChar(message, cfg);
  bool first = true;
  for (const generation::Frame& frame : list.frames) {
    // Moving up four rows lands on the first row only if each frame prints exactly four.
    if (redraw && !first) out << "\x1b[4A";  // back to the first row of the frame before
    if (!redraw && !first) out << '\n';
    first = false;
    for (const std::string& row : frame.rows) {
      // Clears the old row first, as a shorter new one would leave the end of the old one visible.
      if (redraw) out << "\x1b[2K";
      out << shownRow(row, ink) << '\n';
    }
    // Without the flush a frame could stay in the buffer during its own waiting time.
    out.flush();
    sleep(frame.waits);
  }
  return 0;
}

}  // namespace

// The length of one wait is a whole number of milliseconds, because the division drops the
// fraction before multiplying; a rate of 60, for instance, would give 16 ms a wait.
void sleepWaits(int waits) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 / generation::kWaitsPerSecond) * waits);
}

int runPreviewBanner(platform::FileSystem& fs, const PreviewRequest& request, const FrameSleeper& sleep,
                     std::ostream& out, std::ostream& err) {
  records::SetupRecord cfg;
  std::string error;
  if (!readWorkingSetup(fs, true, &cfg, &error)) {
    err << error << '\n';
    return kExitFailure;
  }
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  // A stored position takes precedence: the text and font of the request are then not used.
  if (request.position) {
    if (!readWorkingMessage(fs, *request.position, &message, &error)) {
      err << error << '\n';
      return kExitFailure;
    }
  } else {
    const std::string text = request.text.value_or("");
    message.MESSAGETEXT = text;
    message.FONT = std::string_view(data::kDefaultFontName);
    // Compares the text as given, since the field holds at most its own size.
    if (text.size() > message.MESSAGETEXT.size()) {
      err << "warning: the text is cut at " << message.MESSAGETEXT.size()
          << " characters, as a message holds (" << text.size() << " given)\n";
    }
  }
  const bool fontGiven = !request.position && request.font.has_value();
  records::LetterTable letters;
  const std::string font = fontGiven ? *request.font : std::string(message.FONT.clipped());
  if (!loadLetters(fs, font, fontGiven, &letters, err)) return kExitFailure;
  // With no letters at all, each character would be listed as missing, so the check is skipped.
  if (!letters.empty()) warnMissingLetters(message.MESSAGETEXT.view(), letters, err);
  if (!request.animate) {
    drawStill(message, cfg, letters, out);
    return 0;
  }
  return animate(message, cfg, letters, request.redraw, sleep, out, err);
}

}  // namespace vorka::cli
