// The message file VORKA.TPS as the message table uses it: the list loaded once when the window
// opens and saved once after it closes, and the limit of the list's size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/outcome.h"
#include "data/table_file.h"
#include "data/table_read.h"
#include "platform/file_system.h"
#include "records/records.h"

namespace vorka::data {

inline constexpr std::string_view kMessageFileName = "VORKA";  // VORKA.TPS in the working directory

// List positions are signed 16-bit numbers.
inline constexpr std::size_t kMaxMessages = 32767;
inline constexpr std::string_view kMessageListFullText =
    "The message list already holds 32767 messages, the most it can hold. Delete a message before "
    "adding another.";
// Whether a list of `count` messages may take one more (an addition or a duplicate).
inline bool canAddMessage(std::size_t count) {
  return count < kMaxMessages;
}

// Reads every message of the message file `name` in file order into *list (emptied first),
// creating nothing, at most kMaxMessages of them. A missing file, or one without a message table,
// ends kNotOpened with kFileNotFound; a file holding more messages than the list can ends
// kOverLimit with the first kMaxMessages.
TableRead readMessageFile(platform::FileSystem& fs, std::string_view name,
                          std::vector<records::MessageRecord>* list);

// The message file := `list`, in list order, whatever the file held (vorka-cli import, and the
// save once it has chosen its target). Returns the code of the first failed step.
[[nodiscard]] int writeMessageFile(platform::FileSystem& fs, std::string_view name,
                                   const std::vector<records::MessageRecord>& list, std::string* file);

// The message file of one run of the message table: load when the window opens, save after it
// closes. The object remembers what the load found so that the save never destroys messages it
// did not see:
//  - a file that exists but could not be opened or read to its end, or that held more messages
//    than the list can, is kept untouched;
//  - a file that changed on disk since the load (another copy of the program saved it) is kept
//    untouched;
// in both cases the list is written beside it under a new name ("VORKA-1.TPS", ...) that the
// outcome reports. A file (or folder) that cannot be written is loaded for reading with one
// notice that says so; the save of an unchanged list then writes nothing and tells nothing, and a
// changed list is tried as usual, which reports the refusal.
class MessageFile {
 public:
  explicit MessageFile(platform::FileSystem& fs, std::string_view name = kMessageFileName);

  // *list := the messages of the file in file order. A missing file is created empty (the list
  // is empty, no notice). Every other failure is reported with a notice naming the file; the
  // list then holds what was read.
  Outcome load(std::vector<records::MessageRecord>* list);
  // The message file (or the file beside it, see above) := `list`. A failed save is reported with
  // a notice; the outcome names the file written or the file that failed.
  Outcome save(const std::vector<records::MessageRecord>& list);
  // Whether the file still holds the list as loaded (see TableFile::unchangedSinceLoad): a list
  // read ahead of its window is read again when not.
  [[nodiscard]] bool unchangedSinceLoad() const { return table_.unchangedSinceLoad(); }

 private:
  TableFile table_;
  // Write access to the file or its folder was refused at the load; a save of the list as loaded
  // then writes nothing and says nothing.
  bool readOnly_ = false;
  std::vector<records::MessageRecord> loaded_;  // the list as loaded, kept when readOnly_
};

}  // namespace vorka::data
