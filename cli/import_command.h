// vorka-cli import: JSON lines of message, setup or letter records (the form dump prints) written
// as the whole table of a TPS file.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace vorka::cli {

enum class ImportKind { kMessage, kSetup, kFont };

// Reads every line of `in` as a record of `kind` (cli/json_lines.h); a refused line is reported
// to `err` with its line number and nothing is written. Otherwise the table of `file` (a TPS file
// name, resolved as the program resolves its names) becomes exactly those records in that
// order: the table is created anew (the file made when missing) and the records added in one
// batch committed once, so after any failure or crash the file holds its old table or the new
// one. Prints "<path>: <n> records" to `out`; on a failure "<file>: <code> <text>" to `err` and
// returns kExitFailure.
int runImport(platform::FileSystem& fs, ImportKind kind, const std::string& file, std::istream& in,
              std::ostream& out, std::ostream& err);

}  // namespace vorka::cli
