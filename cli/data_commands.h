// The vorka-cli commands that work on the data files of the current directory as the program
// does (SETUP.TPS, VORKA.TPS, font files), callable in-process like those of commands.h: each
// writes its output and errors to the given streams and returns the process exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "platform/file_system.h"

namespace vorka::cli {

// The messages of VORKA.TPS, one a line: position, script name, effect, text, separated by tabs.
// A directory without VORKA.TPS (or one without a message table) lists nothing and succeeds, as
// the windowed program shows an empty list there.
int runList(platform::FileSystem& fs, std::ostream& out, std::ostream& err);

// Generates message `position` (1-based) of VORKA.TPS with the setup of SETUP.TPS and the
// message's own font, exactly as "&Generate Message" does, and prints the result text.
int runGenerateStored(platform::FileSystem& fs, int position, std::ostream& out, std::ostream& err);

struct PreviewRequest {
  std::optional<int> position;  // a message of VORKA.TPS, or
  std::optional<std::string> text;
  std::optional<std::string> font;  // with text: a font file (TPS, or JSON lines); default DEFFONT.FNT
  bool animate = false;
  bool redraw = false;  // animate in place (a terminal): each frame overwrites the one before
};

// Waits `waits` game waits (20 = 1 second) between two frames of an animation.
using FrameSleeper = std::function<void(int waits)>;
void sleepWaits(int waits);

// Draws a message (or a text) as its banner; with `animate`, plays the frames that generation
// writes for the message's effect, each followed by its waits. Uses SETUP.TPS when there is one,
// else the setup window's defaults.
int runPreviewBanner(platform::FileSystem& fs, const PreviewRequest& request, const FrameSleeper& sleep,
                     std::ostream& out, std::ostream& err);

// The font text form of font file `file`, records in file order. A missing "DEFFONT.FNT" gives
// the installed default font, as generation would draw with it.
int runFontExport(platform::FileSystem& fs, const std::string& file, std::ostream& out, std::ostream& err);

// What font-import reads.
enum class FontSource : std::uint8_t {
  kFontText,  // the readable font text form (font-export's output)
  kFiglet,    // a FIGlet font of at most four rows whose glyphs fit a letter (data/figlet_font.h)
};

struct FontImportArguments {
  std::string textFile;  // the font text (native path); "-" is standard input
  std::string file;      // the font file to write
  FontSource source = FontSource::kFontText;
  bool allowEmpty = false;  // see TableImport::allowEmpty
};

// Font file `file` := the letters of the font text, in their order; or, from a FIGlet font, its
// glyphs from the space to "~". A text that cannot be read or does not fit is refused with
// "<textFile>: <why>" on `err`, and nothing is written. The letters are written as importTable
// writes them (refused without a change when that would lose letters the user did not ask to lose).
int runFontImport(platform::FileSystem& fs, const FontImportArguments& arguments, std::istream& in,
                  std::ostream& out, std::ostream& err);

}  // namespace vorka::cli
