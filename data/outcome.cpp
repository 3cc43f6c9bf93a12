/*
 * Turns error codes and save results into the texts shown to the user. The sentences stand in a
 * table indexed first by the kind of file and then by the result, so its rows and columns must
 * follow the order of SavedFile and SaveResult. saveSentence picks one entry and fills its
 * placeholders in a single pass from left to right. The code is worded by codeAndText both there
 * and in describeFailure, so a failure reads the same in either. Nothing is kept between calls.
 */
#include "data/outcome.h"

#include <array>
#include <cstddef>

#include "platform/errors.h"

namespace vorka::data {
namespace {

// The last enumerator has the value 7, so each kind gets 8 sentences. An enumerator added after it
// must take its place here, or its index would lie past the end of the row.
constexpr std::size_t kResults = static_cast<std::size_t>(SaveResult::besideSavedLateToComplete) + 1;

// Every sentence a save tells, by file and result, in the order of SaveResult.
constexpr std::array<std::array<std::string_view, kResults>, 3> kSaveSentences{{
    {{
        "The messages could not be saved to {file} ({code}).",
        "The messages were saved to {file}; a write at the end of the save failed ({code}), but the file "
        "was completed.",
        "The messages were saved to {file}, but the file could not be completed ({code}). It will be "
        "completed the next time it is opened.",
        "The message file {path} was not overwritten because {reason}, and no name beside it could be "
        "found ({code}). The messages were not saved.",
        "The message file {path} was kept as it was because {reason}; the list could not be saved beside "
        "it to {file} either ({code}).",
        "The message file {path} was not overwritten because {reason}. The list was saved to {file}.",
        "The message file {path} was not overwritten because {reason}. The list was saved to {file}; a "
        "write at the end of the save failed ({code}), but that file was completed.",
        "The message file {path} was not overwritten because {reason}. The list was saved to {file}, but "
        "that file could not be completed ({code}). It will be completed the next time it is opened.",
    }},
    {{
        "The setup could not be saved to {file} ({code}).",
        "The setup was saved to {file}; a write at the end of the save failed ({code}), but the file was "
        "completed.",
        "The setup was saved to {file}, but the file could not be completed ({code}). It will be completed "
        "the next time it is opened.",
        "The setup file {path} was not overwritten because {reason}, and no name beside it could be found "
        "({code}). The setup was not saved.",
        "The setup file {path} was kept as it was because {reason}; the setup could not be saved beside it "
        "to {file} either ({code}).",
        "The setup file {path} was not overwritten because {reason}. The setup was saved to {file}.",
        "The setup file {path} was not overwritten because {reason}. The setup was saved to {file}; a write "
        "at the end of the save failed ({code}), but that file was completed.",
        "The setup file {path} was not overwritten because {reason}. The setup was saved to {file}, but that "
        "file could not be completed ({code}). It will be completed the next time it is opened.",
    }},
    {{
        "The font could not be saved to {file} ({code}).",
        "The font was saved to {file}; a write at the end of the save failed ({code}), but the file was "
        "completed.",
        "The font was saved to {file}, but the file could not be completed ({code}). It will be completed "
        "the next time it is opened.",
        "",
        "",
        "",
        "",
        "",
    }},
}};

}  // namespace

std::string codeAndText(int code) {
  return std::to_string(code) + " " + std::string(errorText(code));
}

std::string describeFailure(const std::string& file, int code) {
  return file + ": " + codeAndText(code);
}

// Both enum values are used as indexes without a range check, so a new SavedFile needs its own
// block in the table.
std::string saveSentence(SavedFile kind, SaveResult result, const SaveFacts& facts) {
  const std::string_view sentence =
      kSaveSentences[static_cast<std::size_t>(kind)][static_cast<std::size_t>(result)];
  const std::string code = codeAndText(facts.code);
  std::string out;
  std::size_t at = 0;
  // For a sentence starting "The message file {path} was", the first round finds the braces at 17
  // and 22, copies the 17 characters before them, takes the 4-character name "path" and goes on at
  // 23.
  while (at < sentence.size()) {
    const std::size_t open = sentence.find('{', at);
    if (open == std::string_view::npos) {
      out += sentence.substr(at);
      break;
    }
    out += sentence.substr(at, open - at);
    // Every opening brace in the table needs a closing one: without it find gives npos, close + 1
    // wraps to 0 and the loop would start the sentence over without end.
    const std::size_t close = sentence.find('}', open);
    const std::string_view name = sentence.substr(open + 1, close - open - 1);
    // A name that matches none of the four adds nothing, so a misspelt placeholder vanishes from
    // the text without an error.
    if (name == "file") out += facts.file;
    if (name == "path") out += facts.path;
    if (name == "reason") out += facts.reason;
    if (name == "code") out += code;
    at = close + 1;
  }
  return out;
}

}  // namespace vorka::data
