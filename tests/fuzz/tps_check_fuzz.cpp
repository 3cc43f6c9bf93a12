// The structural checker over arbitrary bytes, as a normally closed file and as one that may
// continue past its end of data, and the salvage that reads what a damaged file still holds. A
// file the strict check finds sound must pass the lenient one too, reading its table as
// vorka-cli dump does must find no corruption in it, and a salvage of it finds every record the
// dump prints.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/dump_command.h"
#include "platform/memory_file_system.h"
#include "tests/fuzz/fuzz_files.h"
#include "tps/checker.h"

namespace {

using vorka::fuzz::require;
constexpr const char* kPath = "/FUZZ.TPS";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vorka::platform::MemoryFileSystem fs;
  if (!vorka::fuzz::putFile(fs, kPath, data, size)) return 0;
  vorka::tps::SalvagedTable salvaged;
  const int salvage = vorka::tps::salvagePath(fs, kPath, "UNNAMED", &salvaged);
  std::vector<std::string> strict;
  if (vorka::tps::checkPath(fs, kPath, {.closed = true}, &strict) != 0) return 0;
  std::vector<std::string> lenient;
  require(vorka::tps::checkPath(fs, kPath, {.closed = false}, &lenient) == 0, "the lenient check runs");
  if (!strict.empty()) return 0;
  require(lenient.empty(), "a file sound when closed is sound while open");
  std::ostringstream out;
  std::ostringstream err;
  if (vorka::cli::runDump(fs, kPath, out, err) != 0) {
    require(err.str().find(": 90 ") == std::string::npos, "a sound file reads without corruption");
    return 0;
  }
  const std::string lines = out.str();
  require(salvage == 0 && salvaged.found, "a salvage finds the table of a sound file");
  require(salvaged.data.size() == static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')),
          "a salvage of a sound file finds every record");
  return 0;
}
