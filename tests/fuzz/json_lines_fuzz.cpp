// The JSON lines reader over arbitrary text, as message, setup and letter lines. Records it reads
// are written back as lines that read into the same records, byte for byte; a refusal says why.
// Each line reads, or is refused, exactly as through the parser's events alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_lines.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using vorka::fuzz::require;

// Every line of `text` gives the same record or the same refusal both ways.
template <typename Record>
void agreeWithEvents(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    Record fast;
    Record events;
    std::string fastError;
    std::string eventsError;
    const bool read = vorka::cli::parseRecordLine(line, 1, &fast, &fastError);
    require(read == vorka::cli::parseRecordLineByEvents(line, 1, &events, &eventsError),
            "a line reads as through the events alone");
    require(read ? fast.toBytes() == events.toBytes() : fastError == eventsError,
            "a line gives the record or the refusal of the events alone");
  }
}

template <typename Record>
void readAndWriteBack(std::string_view text) {
  agreeWithEvents<Record>(text);
  std::vector<Record> records;
  std::string error;
  if (!vorka::cli::parseRecordLines(text, &records, &error)) {
    require(!error.empty(), "a refusal says why");
    return;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    Record again;
    require(vorka::cli::parseRecordLine(vorka::cli::formatRecordLine(records[i]), 1, &again, &error),
            "a written line reads back");
    require(again.toBytes() == records[i].toBytes(), "a record reads back byte for byte");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  readAndWriteBack<vorka::records::MessageRecord>(text);
  readAndWriteBack<vorka::records::SetupRecord>(text);
  readAndWriteBack<vorka::records::LetterRecord>(text);
  return 0;
}
