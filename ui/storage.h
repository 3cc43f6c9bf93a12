// The data files as the windows and the start-up reach them: the message list, the setup and
// the generation letter table, and the generate operation. The windows know nothing of how the
// files are stored; an in-memory implementation serves the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/outcome.h"
#include "generation/generate.h"
#include "generation/generation_state.h"
#include "platform/file_system.h"
#include "records/letter_table.h"
#include "records/records.h"

namespace vorka::ui {

// The outcome of one file operation: a code of platform/errors.h (0 for success) and, when the
// user must be told something (a file that could not be read, a list saved under another name),
// a notice naming the file. A success may carry a notice too.
class Storage {
 public:
  virtual ~Storage() = default;

  // The message list from the message file, in file order. A missing file gives an empty list
  // and code 0; a file that exists but cannot be read gives an error and a notice.
  virtual data::Outcome loadMessages(std::vector<records::MessageRecord>* list) = 0;
  // Whether the message file still holds what the last loadMessages read (no other program has
  // saved it since).
  virtual bool messagesUnchangedSinceLoad() = 0;
  // The message file := `list`, in list order.
  virtual data::Outcome saveMessages(const std::vector<records::MessageRecord>& list) = 0;
  // Start-up: `cfg` := the first setup record, if the file holds one (else `cfg` is unchanged).
  // A setup file that is missing gives kFileNotFound; one that exists but cannot be opened gives
  // another error with a notice.
  virtual data::Outcome readSetup(records::SetupRecord* cfg) = 0;
  // The setup window's read: creates an empty setup file when none exists; *found tells whether
  // a record was read into `cfg`.
  virtual data::Outcome readSetupForWindow(records::SetupRecord* cfg, bool* found) = 0;
  // The setup file := exactly one record, `cfg`.
  virtual data::Outcome writeSetup(const records::SetupRecord& cfg) = 0;
  // `table` := the glyphs of the font file `fontName` (relative to the working directory);
  // empty when the font cannot be read.
  virtual data::Outcome fillLetterTable(std::string_view fontName, records::LetterTable* table) = 0;
  // Writes the script chain of `message` with the setup `cfg` and the glyphs of `letters`; `state`
  // is the caller's generation state. The result's caption and text are shown as they are: with
  // the information icon on success (code 0), the warning icon otherwise.
  virtual generation::GenerationResult generate(const records::MessageRecord& message,
                                                const records::SetupRecord& cfg,
                                                const records::LetterTable& letters,
                                                generation::GenerationState& state) = 0;
  // The names of the font files ("*.FNT" in any case) of the working directory, sorted.
  virtual std::vector<std::string> fontFileNames() = 0;
  // The file system of the working directory, through which the font edit window reads and
  // writes font files, and through which the script folder is looked for and made.
  virtual platform::FileSystem& fileSystem() = 0;
};

}  // namespace vorka::ui
