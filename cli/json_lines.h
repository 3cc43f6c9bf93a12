// The JSON-lines form of the records, shared by every vorka-cli command: one JSON object per
// record, keyed by the stored field names with their prefix ("MTB:MESSAGETEXT", "CFG:QUAKECFGDIR",
// "FF:ROW1"). Integers are numbers; a text is a string whose characters U+0000 to U+00FF are the
// field's bytes. A missing field keeps the record's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace vorka::cli {

// What a JSON line reader needs to know of each record: its prefix and the values a field that
// the line leaves out takes.
template <typename Record>
struct JsonForm;

template <>
struct JsonForm<records::MessageRecord> {
  static constexpr std::string_view kPrefix = "MTB";
  static constexpr std::string_view kWhat = "message";
  static records::MessageRecord defaults() { return records::MessageRecord::newMessageDefaults(); }
};
template <>
struct JsonForm<records::SetupRecord> {
  static constexpr std::string_view kPrefix = "CFG";
  static constexpr std::string_view kWhat = "setup";
  static records::SetupRecord defaults() { return records::SetupRecord::setupDefaults(); }
};
template <>
struct JsonForm<records::LetterRecord> {
  static constexpr std::string_view kPrefix = "FF";
  static constexpr std::string_view kWhat = "letter";
  static records::LetterRecord defaults() { return records::LetterRecord{}; }
};

// Reads one JSON object into *record (which starts from the defaults). Refused, with *error
// naming `lineNumber` and the field: bad JSON, a value that is not an object, an unknown or
// repeated field, a number that does not fit the field's type (0..255 BYTE, -32768..32767
// SHORT), a value that is not an integer, a text that is not a string, holds a character above
// U+00FF or is longer than its field. Values that fit their type are taken as they are.
template <typename Record>
[[nodiscard]] bool parseRecordLine(std::string_view line, std::size_t lineNumber, Record* record,
                                   std::string* error);

// parseRecordLine through nlohmann's parser events alone: the reader that parseRecordLine leaves
// every line to that its faster scan does not take whole, and whose results it gives.
template <typename Record>
[[nodiscard]] bool parseRecordLineByEvents(std::string_view line, std::size_t lineNumber, Record* record,
                                           std::string* error);

// Every record of a JSON-lines text, one per line; lines holding only white space are skipped.
// Stops at the first refused line.
template <typename Record>
[[nodiscard]] bool parseRecordLines(std::string_view text, std::vector<Record>* records, std::string* error);

// Records' byte images laid end to end.
struct PackedImages {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;  // the bytes of the images

  [[nodiscard]] std::span<std::uint8_t> span() const { return {bytes.get(), size}; }
};

// The same records as their byte images, end to end in *images (Record::kSize bytes each). A
// large text is read by several threads at once, with the same result.
template <typename Record>
[[nodiscard]] bool parseRecordImages(std::string_view text, PackedImages* images, std::string* error);

// The UTF-8 character at *at of `text` into *character, *at moved past it; false for a
// malformed, overlong or surrogate sequence (*at unchanged).
[[nodiscard]] bool nextUtf8Character(std::string_view text, std::size_t* at, char32_t* character);

// "U+00E9": a character's code as the refusals name it.
std::string unicodeName(char32_t code);

// The characters of a text field for a JSON string: each byte is the character of the same code
// (U+0000..U+00FF), in UTF-8.
std::string bytesToCharacters(const std::uint8_t* bytes, std::size_t width);

// The JSON line of a record (no line end), fields in stored order, texts in full width with
// their trailing spaces, bytes outside printable ASCII written as \u00XX escapes.
template <typename Record>
std::string formatRecordLine(const Record& record);

}  // namespace vorka::cli
