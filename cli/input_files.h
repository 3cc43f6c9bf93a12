// The inputs and outputs that vorka-cli commands name on the command line ("-" for standard
// input and output), and the JSON-lines files they take: the whole file through the file system
// layer, then its records, with refusals that name the file.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_lines.h"
#include "platform/file_system.h"
#include "platform/mapped_bytes.h"

namespace vorka::cli {

// The name that stands for standard input or standard output.
inline constexpr std::string_view kStandardStream = "-";

// The most an input may hold: the records of a few files, never the gigabytes of a stray device.
inline constexpr std::size_t kMaxInputBytes = 64u << 20;

// The whole content of the file at `path` (a native path), read to its end whatever the file
// reports as its length (a pipe, a FIFO, a terminal). Gives an error code; kInsufficientMemory
// past kMaxInputBytes.
[[nodiscard]] int readWholeFile(platform::FileSystem& fs, const std::string& path, std::string* bytes);

// The same for an input named on the command line: "-" is `in` (standard input).
[[nodiscard]] int readInput(platform::FileSystem& fs, const std::string& name, std::istream& in,
                            std::string* bytes);

// An input's bytes, as takeInput found them: mapped, or read into memory of their own.
struct InputBytes {
  platform::MappedBytes mapped;
  std::string read;
  [[nodiscard]] std::string_view bytes() const { return mapped.mapped() ? mapped.bytes() : read; }
};

// The same as readInput, but a regular file (named, or standard input when `in` is std::cin) is
// mapped instead of read: no copy of it, and no fresh memory for it.
[[nodiscard]] int takeInput(platform::FileSystem& fs, const std::string& name, std::istream& in,
                            InputBytes* input);

// An input's name for messages: "standard input" for "-".
std::string inputName(const std::string& name);

// Writes `bytes` as the output named on the command line: "-" is `out` (standard output); a file
// is written whole or not at all (a new file beside it, forced to disk, then renamed over it), so
// that a failure leaves the file it names as it was.
[[nodiscard]] int writeOutput(platform::FileSystem& fs, const std::string& name, std::string_view bytes,
                              std::ostream& out);

// Runs `command` with the stream it is to print to and returns its exit status: for "-" standard
// output `out`, as the command prints; for a file the whole output, written by writeOutput only
// when the command succeeded (a failed command leaves the file as it was).
int printTo(platform::FileSystem& fs, const std::string& output, std::ostream& out, std::ostream& err,
            const std::function<int(std::ostream&)>& command);

// Every record of the JSON-lines file at `path`. On failure *error reads "<path>: ..." with the
// code and text of a file error or the line and field of a refused record.
template <typename Record>
[[nodiscard]] bool loadRecords(platform::FileSystem& fs, const std::string& path,
                               std::vector<Record>* records, std::string* error);

// The one record of a file that must hold exactly one.
template <typename Record>
[[nodiscard]] bool loadOneRecord(platform::FileSystem& fs, const std::string& path, Record* record,
                                 std::string* error);

}  // namespace vorka::cli
