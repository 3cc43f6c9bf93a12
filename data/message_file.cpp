#include "data/message_file.h"

#include "data/table_rewrite.h"
#include "platform/errors.h"
#include "tps/system_declarations.h"
#include "tps/tps_file.h"

namespace vorka::data {
namespace {

using records::MessageRecord;

// Creates the table of a file that does not hold one yet, as the first run does.
int createEmpty(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration) {
  tps::TpsFile file(fs, name, declaration);
  if (int code = file.create(); code != kOk) return code;
  if (int code = file.open(tps::kSystemAccessMode); code != kOk) return code;
  return file.close();
}

}  // namespace

TableRead readMessageFile(platform::FileSystem& fs, std::string_view name, std::vector<MessageRecord>* list) {
  list->clear();
  return readTable(
      fs, name, tps::messageDeclaration(),
      [list](std::span<const std::uint8_t> image) {
        list->push_back(MessageRecord::fromBytes(image.first<MessageRecord::kSize>()));
      },
      kMaxMessages);
}

int writeMessageFile(platform::FileSystem& fs, std::string_view name, const std::vector<MessageRecord>& list,
                     std::string* file) {
  std::vector<std::vector<std::uint8_t>> images;
  images.reserve(list.size());
  for (const MessageRecord& message : list) {
    const MessageRecord::Bytes bytes = message.toBytes();
    images.emplace_back(bytes.begin(), bytes.end());
  }
  return rewriteTable(fs, name, tps::messageDeclaration(), images, file);
}

MessageFile::MessageFile(platform::FileSystem& fs, std::string_view name) : fs_(fs), name_(name) {}

Outcome MessageFile::load(std::vector<MessageRecord>* list) {
  keepReason_.clear();
  seen_.reset();
  const TableRead read = readMessageFile(fs_, name_, list);
  path_ = read.file;
  Outcome outcome{read.code, read.file, ""};

  if (read.end == ReadEnd::kNotOpened && read.code == kFileNotFound) {
    // The first run: the file is made with its table, empty. A file of length 0, or one that
    // holds other tables only, gets the table beside what it has.
    outcome.code = createEmpty(fs_, name_, tps::messageDeclaration());
    if (outcome.code != kOk) {
      outcome.notice =
          "The message file " + path_ + " could not be created (" + codeAndText(outcome.code) + ").";
    }
  } else if (read.end == ReadEnd::kNotOpened) {
    keepReason_ = "it could not be opened when the program started (" + codeAndText(read.code) + ")";
    outcome.notice = "The message file " + path_ + " could not be opened (" + codeAndText(read.code) +
                     "). Its messages are kept: the file will not be overwritten, and the list will be "
                     "saved beside it under a new name.";
  } else if (read.end == ReadEnd::kBrokenOff) {
    keepReason_ = "it could not be read to its end (" + codeAndText(read.code) + ")";
    outcome.notice = "The message file " + path_ + " could not be read to its end (" +
                     codeAndText(read.code) + "); " + std::to_string(read.records) +
                     " messages were read. The file will not be overwritten: the list will be saved "
                     "beside it under a new name.";
  } else if (read.end == ReadEnd::kOverLimit) {
    outcome.code = kFileSystemError;
    keepReason_ = "it holds more than 32767 messages, more than the list can hold";
    outcome.notice = "The message file " + path_ +
                     " holds more than 32767 messages, the most the list can hold; the first 32767 are "
                     "listed. The file will not be overwritten: the list will be saved beside it under "
                     "a new name.";
  }
  if (keepReason_.empty()) {
    FileStamp stamp;
    if (int code = readFileStamp(fs_, path_, &stamp); code == kOk) {
      seen_ = std::move(stamp);
    } else {
      keepReason_ = "its state could not be read after loading (" + codeAndText(code) + ")";
    }
  }
  return outcome;
}

Outcome MessageFile::save(const std::vector<MessageRecord>& list) {
  Outcome outcome;
  std::string reason = keepReason_;
  if (path_.empty()) {
    // Never loaded: the name is resolved here, and only a missing file may be written in place.
    tps::ResolvedName resolved;
    if (int code = tps::resolveFileName(fs_, name_, &resolved); code != kOk) {
      return {code, name_, "The messages could not be saved to " + name_ + " (" + codeAndText(code) + ")."};
    }
    path_ = resolved.path;
    seen_ = FileStamp{};
  }
  if (reason.empty()) {
    FileStamp now;
    const int code = readFileStamp(fs_, path_, &now);
    if (code != kOk) {
      reason = "its state could not be read before saving (" + codeAndText(code) + ")";
    } else if (!seen_ || now != *seen_) {
      reason = "another program changed it after the messages were loaded";
    }
  }

  std::string target = name_;
  std::string besidePath;
  if (!reason.empty()) {
    if (int code = nameBeside(fs_, name_, &target, &besidePath); code != kOk) {
      return {code, path_,
              "The message file " + path_ + " was not overwritten because " + reason +
                  ", and no name beside it could be found (" + codeAndText(code) +
                  "). The messages were not saved."};
    }
  }
  std::string written = path_;
  outcome.code = writeMessageFile(fs_, target, list, &written);
  outcome.file = written;
  if (outcome.code != kOk) {
    outcome.notice = reason.empty() ? "The messages could not be saved to " + written + " (" +
                                          codeAndText(outcome.code) + ")."
                                    : "The message file " + path_ + " was kept as it was because " + reason +
                                          "; the list could not be saved beside it to " + written +
                                          " either (" + codeAndText(outcome.code) + ").";
    return outcome;
  }
  if (!reason.empty()) {
    outcome.notice = "The message file " + path_ + " was not overwritten because " + reason +
                     ". The list was saved to " + written + ".";
    return outcome;
  }
  FileStamp stamp;
  if (readFileStamp(fs_, path_, &stamp) == kOk) seen_ = std::move(stamp);
  return outcome;
}

}  // namespace vorka::data
