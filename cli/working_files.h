// The data files of the current directory as the vorka-cli commands read them: the setup and
// the message list, with errors phrased for the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "records/records.h"

namespace vorka::cli {

// *cfg := the first record of SETUP.TPS. When the file is missing: with `defaultsWhenMissing`
// the setup window's defaults and true, otherwise false with *error saying so. Any other failure
// gives false and *error "<file>: <code> <text>".
[[nodiscard]] bool readWorkingSetup(platform::FileSystem& fs, bool defaultsWhenMissing,
                                    records::SetupRecord* cfg, std::string* error);

// *list := every message of VORKA.TPS (a file that cannot be written is read all the same);
// false with *error when the file cannot be read whole: the list then holds every message that
// could be read, and *error tells how many could not. A missing file (or one without a message
// table) is refused too, unless `missingIsEmpty`: it then gives an empty list.
[[nodiscard]] bool readWorkingMessages(platform::FileSystem& fs, std::vector<records::MessageRecord>* list,
                                       std::string* error, bool missingIsEmpty = false);

// Message `position` (1-based) of VORKA.TPS into *message.
[[nodiscard]] bool readWorkingMessage(platform::FileSystem& fs, int position, records::MessageRecord* message,
                                      std::string* error);

// `bytes` made safe for a terminal: printable ASCII stays, bytes A0..FF become their Latin-1
// characters in UTF-8, every other byte (controls, 7F..9F) becomes "?".
std::string terminalText(std::string_view bytes);

// `text` as typed on the command line, in the locale's encoding (UTF-8 also in the plain C
// locale, where terminals still send it), turned into the program's Latin-1: each character
// U+0000..U+00FF becomes the byte of that code, as the JSON input takes it. False with *error
// for bytes that are not text of that encoding and for characters above U+00FF.
[[nodiscard]] bool latin1FromLocale(std::string_view text, std::string* latin1, std::string* error);

}  // namespace vorka::cli
