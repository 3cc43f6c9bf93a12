// Generation from stored values: the input is a message record (286 bytes), a setup record (120)
// and letter records (23 each) as their files store them, missing bytes zero. The message is
// generated into an in-memory file system in which the setup's script directory exists. A run
// that succeeds has written the files it names, a chain of distinct scripts in which each but the
// last ends with the EXEC line of the next one (and no other line is one), each holding before
// it fewer than MAXLINESPERSCRIPT lines plus a scroll wait, a row wait and a SAY group (the wait
// lines of a delay above 204 take two lines). The same run again gives the same result and the same
// files, byte for byte (every run resets the generation state it uses).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/generate.h"
#include "generation/script_writer.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using vorka::fuzz::require;
using vorka::records::LetterRecord;
using vorka::records::MessageRecord;
using vorka::records::SetupRecord;

constexpr std::size_t kMostLetters = 300;
constexpr std::string_view kMissing = "(missing)";

// Record `Record` from the input at *at (zeros past its end); *at moves past it.
template <typename Record>
Record take(std::span<const std::uint8_t> input, std::size_t* at) {
  std::array<std::uint8_t, Record::kSize> bytes{};
  if (*at < input.size()) {
    const std::size_t n = std::min(Record::kSize, input.size() - *at);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(*at), n, bytes.begin());
  }
  *at += Record::kSize;
  return Record::fromBytes(bytes);
}

struct Outcome {
  vorka::generation::GenerationResult result;
  std::map<std::string, std::string> files;  // every file written, by path
};

Outcome generate(vorka::platform::MemoryFileSystem& fs, const MessageRecord& message,
                 const SetupRecord& setup, const vorka::records::LetterTable& letters,
                 vorka::generation::GenerationState& state) {
  Outcome outcome;
  outcome.result = vorka::generation::generateMessageScript(fs, message, setup, letters, state);
  for (const std::string& path : outcome.result.filesWritten) {
    std::unique_ptr<vorka::platform::File> file;
    std::string& bytes = outcome.files[path];
    if (fs.open(path, vorka::platform::OpenMode{}, &file) != 0) {
      bytes = kMissing;
      continue;
    }
    std::uint64_t length = 0;
    require(file->length(&length) == 0, "a written file has a length");
    bytes.resize(length);
    std::size_t done = 0;
    require(file->read(0, bytes.data(), bytes.size(), &done) == 0 && done == bytes.size(), "it reads back");
  }
  return outcome;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 2);
  }
  return lines;
}

void checkChain(const Outcome& outcome, const MessageRecord& message, const SetupRecord& setup) {
  const std::vector<std::string>& chain = outcome.result.filesWritten;
  const std::size_t waitsAndGroup = vorka::generation::waitLines(message.SCROLLDELAY).size() +
                                    vorka::generation::waitLines(message.ROWDELAY).size() + 4;
  require(!chain.empty(), "a generated message names its scripts");
  require(outcome.files.size() == chain.size(), "the scripts of a chain are distinct files");
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const std::string& bytes = outcome.files.at(chain[i]);
    require(bytes != kMissing, "every script named exists");
    const std::vector<std::string_view> lines = linesOf(bytes);
    const bool last = i + 1 == chain.size();
    std::size_t execs = 0;
    for (std::string_view line : lines) execs += line.starts_with("EXEC ") ? 1 : 0;
    require(execs == (last ? 0u : 1u), "only a script with a successor holds an EXEC line");
    if (last) continue;
    require(lines.back().starts_with("EXEC "), "the EXEC line ends its script");
    // The game runs the name in the script directory, where generation put the next script.
    const std::string next = std::string(setup.QUAKECFGDIR.clipped()) + std::string(lines.back().substr(5));
    require(vorka::platform::nativePath(next) == chain[i + 1], "the EXEC line runs the next script");
    // The check follows a SAY group; since the previous one saw fewer than the limit, at most a
    // scroll wait, a row wait and the group itself came in.
    require(lines.size() - 1 < static_cast<std::size_t>(setup.MAXLINESPERSCRIPT) + waitsAndGroup,
            "a script holds at most the limit + 3 + its two waits before its EXEC line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  std::size_t at = 0;
  const MessageRecord message = take<MessageRecord>(input, &at);
  const SetupRecord setup = take<SetupRecord>(input, &at);
  std::vector<LetterRecord> rows;
  while (at < size && rows.size() < kMostLetters) rows.push_back(take<LetterRecord>(input, &at));
  const vorka::records::LetterTable letters(rows);

  vorka::platform::MemoryFileSystem fs;
  (void)fs.createDirectory(vorka::platform::nativePath(std::string(setup.QUAKECFGDIR.clipped())));
  vorka::generation::GenerationState state;
  const Outcome first = generate(fs, message, setup, letters, state);
  if (first.result.code == 0) checkChain(first, message, setup);
  const Outcome second = generate(fs, message, setup, letters, state);
  require(second.result.code == first.result.code && second.result.text == first.result.text,
          "the same run gives the same result");
  if (first.result.code == 0) require(second.files == first.files, "the same run writes the same files");
  return 0;
}
