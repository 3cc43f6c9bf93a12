#include "cli/working_files.h"

#include "data/message_file.h"
#include "data/outcome.h"
#include "data/setup_file.h"
#include "platform/errors.h"

namespace vorka::cli {

bool readWorkingSetup(platform::FileSystem& fs, bool defaultsWhenMissing, records::SetupRecord* cfg,
                      std::string* error) {
  data::SetupFile file(fs);
  records::SetupRecord read;
  const data::Outcome outcome = file.read(&read);
  if (outcome.code == kFileNotFound && defaultsWhenMissing) {
    *cfg = records::SetupRecord::setupDefaults();
    return true;
  }
  if (outcome.code != kOk) {
    *error = data::describeFailure(outcome.file, outcome.code);
    if (outcome.code == kFileNotFound) *error += " (the program's setup has not been made in this directory)";
    return false;
  }
  *cfg = read;
  return true;
}

bool readWorkingMessages(platform::FileSystem& fs, std::vector<records::MessageRecord>* list,
                         std::string* error) {
  const data::TableRead read = data::readMessageFile(fs, data::kMessageFileName, list);
  if (read.end == data::ReadEnd::kOverLimit) {
    *error = read.file + ": holds more than 32767 messages; only the first 32767 are read";
    return false;
  }
  if (read.code != kOk) {
    *error = data::describeFailure(read.file, read.code);
    if (read.salvaged) {
      *error += ": the file is damaged; " +
                (read.unread ? std::to_string(*read.unread) : std::string("an unknown number of")) +
                " messages could not be read, the " + std::to_string(read.records) + " that could were read";
    } else if (read.end == data::ReadEnd::kBrokenOff) {
      *error += " after " + std::to_string(read.records) + " messages";
    }
    return false;
  }
  return true;
}

bool readWorkingMessage(platform::FileSystem& fs, int position, records::MessageRecord* message,
                        std::string* error) {
  std::vector<records::MessageRecord> list;
  if (!readWorkingMessages(fs, &list, error)) return false;
  if (position < 1 || static_cast<std::size_t>(position) > list.size()) {
    *error = "there is no message " + std::to_string(position) + ": the message file holds " +
             std::to_string(list.size()) + (list.size() == 1 ? " message" : " messages");
    return false;
  }
  *message = list[static_cast<std::size_t>(position - 1)];
  return true;
}

std::string terminalText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      out.push_back(c);
    } else if (code >= 0xA0) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace vorka::cli
