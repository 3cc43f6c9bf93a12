#include "data/message_file.h"

#include <utility>

#include "data/system_declarations.h"
#include "data/table_rewrite.h"
#include "platform/errors.h"

namespace vorka::data {
namespace {

using records::MessageRecord;

std::vector<std::vector<std::uint8_t>> imagesOf(const std::vector<MessageRecord>& list) {
  std::vector<std::vector<std::uint8_t>> images;
  images.reserve(list.size());
  for (const MessageRecord& message : list) {
    const MessageRecord::Bytes bytes = message.toBytes();
    images.emplace_back(bytes.begin(), bytes.end());
  }
  return images;
}

// Takes each record image a read hands over into *list.
auto appendTo(std::vector<MessageRecord>* list) {
  return [list](std::span<const std::uint8_t> image) {
    list->push_back(MessageRecord::fromBytes(image.first<MessageRecord::kSize>()));
  };
}

}  // namespace

TableRead readMessageFile(platform::FileSystem& fs, std::string_view name, std::vector<MessageRecord>* list) {
  list->clear();
  return readTable(fs, name, messageDeclaration(), appendTo(list), kMaxMessages);
}

int writeMessageFile(platform::FileSystem& fs, std::string_view name, const std::vector<MessageRecord>& list,
                     std::string* file) {
  return rewriteTable(fs, name, messageDeclaration(), imagesOf(list), file);
}

MessageFile::MessageFile(platform::FileSystem& fs, std::string_view name)
    : table_(fs, name, messageDeclaration(), SavedFile::messages,
             "another program changed it after the messages were loaded") {}

Outcome MessageFile::load(std::vector<MessageRecord>* list) {
  list->clear();
  const TableRead read = table_.read(appendTo(list), kMaxMessages);
  const std::string& path = table_.path();
  Outcome outcome{read.code, read.file, ""};
  readOnly_ = read.readOnly;
  loaded_ = read.readOnly ? *list : std::vector<MessageRecord>{};
  // Where a list that must not overwrite the file goes; nowhere when nothing can be written here.
  const std::string besideIt =
      read.readOnly ? " Nothing can be saved there, so the file will stay as it is."
                    : " The file will not be overwritten: the list will be saved beside it under a new name.";

  if (read.end == ReadEnd::kNotOpened && read.code == kFileNotFound) {
    // The first run: the file is made with its table, empty. A file of length 0, or one that
    // holds other tables only, gets the table beside what it has. When another program saved the
    // file after the read found no messages in it, the creation writes nothing and the file counts
    // as changed since the load (as it was before it), so the next save goes beside it.
    bool changed = false;
    outcome.code = table_.createEmpty(&changed);
    if (outcome.code != kOk) {
      outcome.notice =
          "The message file " + path + " could not be created (" + codeAndText(outcome.code) + ").";
    }
    if (outcome.code == kAccessDenied) {
      // A folder that cannot be written: an empty list left as it is needs no file.
      readOnly_ = true;
      outcome.notice += " Messages added to the list cannot be saved in this folder.";
    }
  } else if (read.end == ReadEnd::kNotOpened) {
    table_.keep("it could not be opened when the program started (" + codeAndText(read.code) + ")");
    outcome.notice = "The message file " + path + " could not be opened (" + codeAndText(read.code) +
                     "). Its messages are kept: the file will not be overwritten, and the list will be "
                     "saved beside it under a new name.";
  } else if (read.end == ReadEnd::kBrokenOff && read.salvaged) {
    table_.keep("it is damaged (" + codeAndText(read.code) + ")");
    const std::string listed = std::to_string(read.records) + (read.records == 1 ? " message" : " messages");
    std::string lost = "some messages could not be read";
    if (read.unread == 0) {
      lost = "every message could still be read";
    } else if (read.unread) {
      lost =
          std::to_string(*read.unread) + (read.unread == 1 ? " message" : " messages") + " could not be read";
    }
    outcome.notice = "The message file " + path + " is damaged (" + codeAndText(read.code) + "): " + lost +
                     "; the " + listed + " that could be read are listed." + besideIt;
  } else if (read.end == ReadEnd::kBrokenOff) {
    table_.keep("it could not be read to its end (" + codeAndText(read.code) + ")");
    outcome.notice = "The message file " + path + " could not be read to its end (" + codeAndText(read.code) +
                     "); " + std::to_string(read.records) + " messages were read." + besideIt;
  } else if (read.end == ReadEnd::kOverLimit) {
    outcome.code = kFileSystemError;
    table_.keep("it holds more than 32767 messages, more than the list can hold");
    outcome.notice = "The message file " + path +
                     " holds more than 32767 messages, the most the list can hold; the first 32767 are "
                     "listed. The file will not be overwritten: the list will be saved beside it under "
                     "a new name.";
  }
  if (read.readOnly && outcome.notice.empty()) {
    outcome.notice = "The message file " + path + " cannot be written (" + codeAndText(kAccessDenied) +
                     "): its messages are listed and can be generated, but changes to the list cannot be "
                     "saved there.";
  }
  table_.settle();
  return outcome;
}

Outcome MessageFile::save(const std::vector<MessageRecord>& list) {
  if (readOnly_ && imagesOf(list) == imagesOf(loaded_)) {
    // Nothing can be written here and nothing changed: the load has told the user already.
    return {kOk, table_.path(), ""};
  }
  return table_.save(imagesOf(list));
}

}  // namespace vorka::data
