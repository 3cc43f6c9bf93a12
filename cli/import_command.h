// vorka-cli import: JSON lines of message, setup or letter records (the form dump prints) written
// as the whole table of a TPS file.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "cli/input_files.h"
#include "platform/file_system.h"

namespace vorka::cli {

enum class ImportKind { kMessage, kSetup, kFont };

struct ImportArguments {
  ImportKind kind = ImportKind::kMessage;
  std::string file;                                  // the TPS file to write
  std::string input = std::string(kStandardStream);  // the JSON lines; "-" is standard input
  bool allowEmpty = false;                           // see TableImport::allowEmpty
};

// Reads every line of the input as a record of the kind (cli/json_lines.h); a refused line is
// reported to `err` with its line number and nothing is written. So is a message list longer than
// the 32767 messages the program can hold. A setup's QUAKECFGDIR gets its trailing separator as
// the setup window gives it. Otherwise the table of the file (a TPS file name, resolved as the
// program resolves its names) becomes exactly those records in that order, as importTable writes
// it (one commit; refused without a change when that would lose records the user did not ask to
// lose). Prints "<path>: <n> records" to `out`; on a failure the reason to `err` and returns
// kExitFailure.
int runImport(platform::FileSystem& fs, const ImportArguments& arguments, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace vorka::cli
