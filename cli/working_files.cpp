/*
 * Wraps the setup and message readers of the data layer and turns their outcomes into a bool and a
 * sentence for the terminal. A single message is fetched by reading the whole list first, so a
 * file that cannot be read whole yields no single message either. The two text functions go
 * opposite ways: terminalText turns the program's bytes into UTF-8 for output, and
 * latin1FromLocale turns typed text into one byte per character.
 */
#include "cli/working_files.h"

#include <clocale>
#include <cwchar>

#include "cli/json_lines.h"
#include "cli/reporting.h"
#include "data/message_file.h"
#include "data/outcome.h"
#include "data/setup_file.h"
#include "platform/errors.h"

namespace vorka::cli {

bool readWorkingSetup(platform::FileSystem& fs, bool defaultsWhenMissing, records::SetupRecord* cfg,
                      std::string* error) {
  data::SetupFile file(fs);
  // Read into a local record, so *cfg is untouched when the read fails.
  records::SetupRecord read;
  const data::Outcome outcome = file.read(&read);
  if (outcome.code == kFileNotFound && defaultsWhenMissing) {
    *cfg = records::SetupRecord::setupDefaults();
    return true;
  }
  if (outcome.code != kOk) {
    *error = describeFailure(outcome.file, outcome.code);
    if (outcome.code == kFileNotFound) *error += " (the program's setup has not been made in this directory)";
    return false;
  }
  *cfg = read;
  return true;
}

bool readWorkingMessages(platform::FileSystem& fs, std::vector<records::MessageRecord>* list,
                         std::string* error, bool missingIsEmpty) {
  const data::TableRead read = data::readMessageFile(fs, data::kMessageFileName, list);
  // Both conditions are needed: only a read that never opened the file, and failed because it was
  // not found, counts as empty.
  if (missingIsEmpty && read.end == data::ReadEnd::kNotOpened && read.code == kFileNotFound) return true;
  // Tested before the code so that a list over the limit gets its own message.
  if (read.end == data::ReadEnd::kOverLimit) {
    *error = read.file + ": holds more than 32767 messages; only the first 32767 are read";
    return false;
  }
  if (read.code != kOk) {
    *error = describeFailure(read.file, read.code);
    // For a salvaged file the count of lost messages may itself be unknown, hence the optional. A
    // read that broke off can only tell how many messages came before the break.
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
  // The lower bound is tested first, so the cast to an unsigned type never sees a negative
  // position. For an empty list every position is refused.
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
    // Through unsigned char, because a plain char may be signed and bytes from 80 up would then
    // compare as negative.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F) {
      out.push_back(c);
    } else if (code >= 0xA0) {
      // Two-byte UTF-8: the top two bits go into the lead byte and the low six into the second. E9
      // gives C0 | 3 = C3 and 80 | 29 = A9.
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

namespace {

// The next character of `text` in the locale's multibyte encoding.
bool nextInLocale(std::string_view text, std::size_t* at, std::mbstate_t* state, char32_t* character) {
  wchar_t wide = 0;
  const std::size_t length = std::mbrtowc(&wide, text.data() + *at, text.size() - *at, state);
  // mbrtowc returns -1 for an invalid sequence and -2 for one cut off by the end of the text. *at
  // has not moved then, so the caller can report the failing position. A length of 0 means a NUL
  // character was read, which still takes up one byte.
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) return false;
  *at += length == 0 ? 1 : length;
  *character = static_cast<char32_t>(wide);
  return true;
}

}  // namespace

bool latin1FromLocale(std::string_view text, std::string* latin1, std::string* error) {
  // A null second argument only asks for the current locale and changes nothing.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  const bool plain =
      locale == nullptr || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX";
  latin1->clear();
  // Carried from one character to the next, as an encoding with shift states requires.
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t character = 0;
    if (!(plain ? nextUtf8Character(text, &at, &character) : nextInLocale(text, &at, &state, &character))) {
      *error = "the text is not written in the locale's encoding (a byte at position " +
               std::to_string(at + 1) + " is not)";
      return false;
    }
    // This position counts characters, one output byte each, while the one in the error above
    // counts input bytes. After a two-byte "é", a following "€" is character 2 although it starts
    // at byte 3.
    if (character > 0xFF) {
      *error = "character " + unicodeName(character) + " at position " + std::to_string(latin1->size() + 1) +
               " is above U+00FF (one byte per character)";
      return false;
    }
    latin1->push_back(static_cast<char>(character));
  }
  return true;
}

}  // namespace vorka::cli
