// vorka-cli dump: the records of a TPS file's table as JSON lines, named and typed by the
// file's own stored definition.
#pragma once

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace vorka::cli {

// Prints every data record of the table of `file` (a TPS file name; "FILE\!TABLE" selects a
// table) in file order, one JSON object per line keyed by the stored field names. Integers are
// numbers, reals are numbers, texts and every other type are strings whose characters
// U+0000..U+00FF are the field's bytes, in full width. The file is opened for reading only and
// never changed. When the file cannot be read, the records before the failure are printed, then
// "<file>: <code> <text>" goes to `err` (for a corruption the text is the status, followed by
// the file error text) and the result is kExitFailure; 0 otherwise.
int runDump(platform::FileSystem& fs, const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace vorka::cli
