// The generate operation: a message becomes its chain of Quake scripts in the script directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generation/generation_state.h"
#include "platform/file_system.h"
#include "records/letter_table.h"
#include "records/records.h"

namespace vorka::generation {

struct GenerationResult {
  int code = 0;         // 0, or an error code of platform/errors.h
  std::string text;     // "The Message has been saved to ..." on success, else the error's text
  std::string caption;  // "Message Script Saved." on success, empty on failure
  std::string file;     // the file concerned: the first script, or the one whose operation failed
  // Native paths of the scripts begun, in chain order. After a failure the last one is the file
  // whose operation failed: it may be missing or incomplete.
  std::vector<std::string> filesWritten;
  // On success: the length in bytes of each script of `filesWritten`.
  std::vector<std::uint64_t> fileSizes;
};

// Writes the scripts of `message`: checks the settings and the script name, plans the chain of
// continuation scripts without writing, then writes every script through the script text file
// (each created, written, forced to disk and closed) and at last forces the directories that
// hold them, so that no script reported saved loses its name in a power cut. Refusals write
// nothing. On the first failing file operation generation stops and reports that file (or
// directory) and the code's text.
// `state` is the generation state of the caller; the run resets everything it uses.
GenerationResult generateMessageScript(platform::FileSystem& fs, const records::MessageRecord& message,
                                       const records::SetupRecord& setup, const records::LetterTable& letters,
                                       GenerationState& state);

// The first check `message` and `setup` fail before anything is written, or 0. The checks, in
// order: MAXLINESPERSCRIPT 5..10000; the effective message character neither 0 nor 10; NAMELENGTH
// at most 32 unless anonymous; SCRIPTNAME inside the script directory and runnable as a chain.
[[nodiscard]] int checkSettings(const records::MessageRecord& message, const records::SetupRecord& setup);

// The message character drawn for ink: the message's, or the setup's when the message's is 0.
std::uint8_t effectiveMessageChar(const records::MessageRecord& message, const records::SetupRecord& setup);

}  // namespace vorka::generation
