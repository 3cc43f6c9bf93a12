// The vorka-cli commands, callable in-process: each takes its parsed arguments and the file
// system to work on, writes its output and its errors to the given streams and returns the
// process exit code (0 for success).
#pragma once

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace vorka::cli {

inline constexpr int kExitFailure = 1;  // the command failed; standard error says why
inline constexpr int kExitUsage = 2;    // the command line was wrong

struct GenerateArguments {
  std::string messageFile;  // one message record, JSON lines
  std::string setupFile;    // one setup record
  std::string fontFile;     // one letter record per line
};

// Writes the scripts of the message and prints the result text; on a refusal or a failed file
// operation prints "<file>: <code> <text>" to `err` and returns kExitFailure.
int runGenerate(platform::FileSystem& fs, const GenerateArguments& arguments, std::ostream& out,
                std::ostream& err);

// Draws `text` as the banner it would become: each line of the layout as its four rows, ink
// shown as '#', lines separated by an empty line. Uses the default setup and message settings.
int runPreview(platform::FileSystem& fs, const std::string& text, const std::string& fontFile,
               std::ostream& out, std::ostream& err);

}  // namespace vorka::cli
