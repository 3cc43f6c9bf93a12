// The font text reader over arbitrary text. A text it reads is written back by the writer and
// read again into the same records, byte for byte; a text it refuses names the line at fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/font_text.h"
#include "tests/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vorka::fuzz::require;
  using vorka::records::LetterRecord;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<LetterRecord> letters;
  std::string error;
  if (vorka::data::parseFontText(text, &letters, &error) != 0) {
    require(error.starts_with("line "), "a refusal names its line");
    return 0;
  }
  std::vector<LetterRecord> again;
  require(vorka::data::parseFontText(vorka::data::formatFontText(letters), &again, &error) == 0,
          "the written form reads back");
  require(again.size() == letters.size(), "every letter reads back");
  for (std::size_t i = 0; i < letters.size(); ++i) {
    require(again[i].toBytes() == letters[i].toBytes(), "each letter reads back byte for byte");
  }
  return 0;
}
