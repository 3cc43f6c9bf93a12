/*
 * Turns the outcome of a generation run into sentences for the user. The size check runs twice
 * over the result's file sizes, once per engine limit, and each pass gives at most one line; the
 * message text is then checked against the font's letters. Nothing is written or changed here, so
 * an empty list means there is nothing to report.
 */
#include "generation/script_warnings.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/paths.h"

namespace vorka::generation {
namespace {

std::string baseName(const std::string& path) {
  // Scans back from the end: a path without a separator comes back whole, one that ends in a
  // separator gives an empty name.
  std::size_t start = path.size();
  while (start > 0 && !platform::isPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

// One line about the scripts of `result` of at least `limit` bytes (above it when `above`), or
// an empty line when there is none.
std::string sizeWarning(const GenerationResult& result, std::uint64_t limit, bool above,
                        std::string_view what) {
  std::size_t count = 0;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < result.fileSizes.size(); ++i) {
    const std::uint64_t size = result.fileSizes[i];
    // With `above`, 8192 bytes passes a limit of 8192 and 8193 is counted; without it, a size
    // equal to the limit is already counted.
    if (above ? size <= limit : size < limit) continue;
    // Strictly greater, so the first of equal sizes is named: 9000, 12000, 12000 gives count 3 and
    // index 1. The same index is used in filesWritten, so both lists must run in parallel.
    if (count++ == 0 || size > result.fileSizes[largest]) largest = i;
  }
  if (count == 0) return {};
  std::string line = count == 1
                         ? "The script " + baseName(result.filesWritten[largest]) + " has "
                         : std::to_string(count) + " scripts of the chain are too large; the largest, " +
                               baseName(result.filesWritten[largest]) + ", has ";
  line += std::to_string(result.fileSizes[largest]) + " bytes: " + std::string(what) +
          " Lower Max Lines Per Script (MAXLINESPERSCRIPT) in the setup.";
  return line;
}

// A character as the warning names it: itself when it is printable ASCII, else its code.
std::string shownCharacter(char c) {
  // Plain char may be signed; without the cast byte 200 would become a negative number and not
  // "character 200".
  const auto u = static_cast<unsigned char>(c);
  if (u > 32 && u < 127) return std::string(1, c);
  return "character " + std::to_string(u);
}

}  // namespace

std::vector<std::string> scriptWarnings(const GenerationResult& result, const records::MessageRecord& message,
                                        const records::LetterTable& letters, std::string_view fontName) {
  std::vector<std::string> warnings;
  for (std::string line :
       {sizeWarning(result, kClassicScriptLimit, true,
                    "classic Quake engines run at most 8192 bytes of a script and will not run it whole."),
        sizeWarning(result, kDarkplacesScriptLimit, false,
                    "darkplaces refuses a script of 640 KiB (655360 bytes) or more.")}) {
    if (!line.empty()) warnings.push_back(std::move(line));
  }
  if (fontName.empty()) return warnings;

  std::string missing;  // each character once, in the order of the text
  for (const char c : message.MESSAGETEXT.clipped()) {
    if (c == ' ' || letters.find(c) != nullptr || missing.find(c) != std::string::npos) continue;
    missing += c;
  }
  if (!missing.empty()) {
    std::string line = "The font " + std::string(fontName) + " has no glyph for ";
    for (std::size_t i = 0; i < missing.size(); ++i)
      line += (i == 0 ? "" : ", ") + shownCharacter(missing[i]);
    line += "; each is drawn as a blank.";
    warnings.push_back(std::move(line));
  }
  return warnings;
}

}  // namespace vorka::generation
