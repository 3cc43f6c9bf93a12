#include "cli/json_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace vorka::cli {
namespace {

using records::FieldDescriptor;
using records::FieldType;

std::string lineError(std::size_t lineNumber, std::string_view what) {
  return "line " + std::to_string(lineNumber) + ": " + std::string(what);
}

std::string fieldError(std::size_t lineNumber, const std::string& key, std::string_view what) {
  return lineError(lineNumber, "field \"" + key + "\": " + std::string(what));
}

// Decodes the UTF-8 of a JSON string (already validated by the parser) into one byte per
// character. Fails at the first character above U+00FF, giving its code and 1-based position.
bool charactersToBytes(const std::string& utf8, std::string* bytes, std::uint32_t* badCode,
                       std::size_t* badAt) {
  bytes->clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t code = 0;
    if (!nextUtf8Character(utf8, &i, &code) || code > 0xFF) {
      *badCode = code;
      *badAt = bytes->size() + 1;
      return false;
    }
    bytes->push_back(static_cast<char>(code));
  }
  return true;
}

}  // namespace

bool nextUtf8Character(std::string_view text, std::size_t* at, char32_t* character) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || *at + length > text.size()) return false;
  char32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3Fu);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *at += length;
  *character = value;
  return true;
}

std::string unicodeName(char32_t code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[code & 0xFu]);
    code >>= 4;
  } while (code != 0);
  while (out.size() < 4) out.insert(out.begin(), '0');
  return "U+" + out;
}

namespace {

// Stores `value` into the field `f` of the byte image. Gives "" or the refusal.
std::string storeField(const nlohmann::json& value, const FieldDescriptor& f, std::uint8_t* image) {
  if (f.type == FieldType::kText) {
    if (!value.is_string()) return "expected a string";
    std::string bytes;
    std::uint32_t badCode = 0;
    std::size_t badAt = 0;
    if (!charactersToBytes(value.get_ref<const std::string&>(), &bytes, &badCode, &badAt)) {
      return "character " + unicodeName(badCode) + " at position " + std::to_string(badAt) +
             " is above U+00FF (one byte per character)";
    }
    if (bytes.size() > f.width) {
      return std::to_string(bytes.size()) + " characters do not fit its " + std::to_string(f.width);
    }
    // The assignment rule: a shorter value is padded with spaces.
    std::memset(image + f.offset, ' ', f.width);
    std::memcpy(image + f.offset, bytes.data(), bytes.size());
    return {};
  }
  if (!value.is_number_integer()) return "expected an integer";
  const bool isByte = f.type == FieldType::kByte;
  const std::int64_t low = isByte ? 0 : std::numeric_limits<std::int16_t>::min();
  const std::int64_t high = isByte ? 255 : std::numeric_limits<std::int16_t>::max();
  const std::string range = isByte ? "a BYTE (0 to 255)" : "a SHORT (-32768 to 32767)";
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
    return value.dump() + " does not fit " + range;
  }
  const auto n = value.get<std::int64_t>();
  if (n < low || n > high) return value.dump() + " does not fit " + range;
  if (isByte) {
    image[f.offset] = static_cast<std::uint8_t>(n);
  } else {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(n));
    image[f.offset] = static_cast<std::uint8_t>(u & 0xFFu);
    image[f.offset + 1] = static_cast<std::uint8_t>(u >> 8);
  }
  return {};
}

}  // namespace

std::string bytesToCharacters(const std::uint8_t* bytes, std::size_t width) {
  std::string out;
  out.reserve(width);
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

template <typename Record>
bool parseRecordLine(std::string_view line, std::size_t lineNumber, Record* record, std::string* error) {
  using Form = JsonForm<Record>;
  const std::string prefix = std::string(Form::kPrefix) + ":";

  // A repeated key would silently keep one of its values; the parser callback sees every key.
  std::string repeated;
  std::set<std::string> seen;
  const nlohmann::json::parser_callback_t onEvent = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      if (!seen.insert(parsed.get<std::string>()).second && repeated.empty())
        repeated = parsed.get<std::string>();
    }
    return true;
  };
  nlohmann::json object;
  try {
    object = nlohmann::json::parse(line.begin(), line.end(), onEvent);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's text reads "[json.exception...] parse error at line 1, column C: why"; the
    // line is ours to number, so only the column and the reason are kept.
    const std::string what = e.what();
    // Its "last read" echo may hold the raw bytes that broke the line: left out.
    const std::size_t why = what.find(": ", what.find("column"));
    std::string reason = why == std::string::npos ? what : what.substr(why + 2);
    reason = reason.substr(0, reason.find("; last read"));
    *error = lineError(lineNumber, "bad JSON at column " + std::to_string(e.byte) + ": " + reason);
    return false;
  } catch (const nlohmann::json::exception& e) {
    *error = lineError(lineNumber, std::string("bad JSON: ") + e.what());
    return false;
  }
  if (!object.is_object()) {
    *error =
        lineError(lineNumber, "expected a JSON object holding one " + std::string(Form::kWhat) + " record");
    return false;
  }
  if (!repeated.empty()) {
    *error = fieldError(lineNumber, repeated, "given twice");
    return false;
  }

  typename Record::Bytes image = Form::defaults().toBytes();
  for (const auto& item : object.items()) {
    // A named copy: clang 14 cannot capture a structured binding in the lambda below.
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    const auto field =
        std::find_if(Record::kFields.begin(), Record::kFields.end(), [&](const FieldDescriptor& f) {
          return key.size() == prefix.size() + f.name.size() && key.starts_with(prefix) &&
                 std::string_view(key).substr(prefix.size()) == f.name;
        });
    if (field == Record::kFields.end()) {
      *error = fieldError(lineNumber, key, "unknown field of a " + std::string(Form::kWhat) + " record");
      return false;
    }
    if (const std::string refusal = storeField(value, *field, image.data()); !refusal.empty()) {
      *error = fieldError(lineNumber, key, refusal);
      return false;
    }
  }
  *record = Record::fromBytes(image);
  return true;
}

template <typename Record>
bool parseRecordLines(std::string_view text, std::vector<Record>* records, std::string* error) {
  records->clear();
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    Record record;
    if (!parseRecordLine(line, lineNumber, &record, error)) return false;
    records->push_back(record);
  }
  return true;
}

template <typename Record>
std::string formatRecordLine(const Record& record) {
  const std::string prefix = std::string(JsonForm<Record>::kPrefix) + ":";
  const typename Record::Bytes image = record.toBytes();
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const FieldDescriptor& f : Record::kFields) {
    const std::string key = prefix + std::string(f.name);
    const std::uint8_t* at = image.data() + f.offset;
    switch (f.type) {
      case FieldType::kText:
        object[key] = bytesToCharacters(at, f.width);
        break;
      case FieldType::kByte:
        object[key] = at[0];
        break;
      case FieldType::kShort:
        object[key] = static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
        break;
    }
  }
  return object.dump(-1, ' ', /*ensure_ascii=*/true);
}

#define VORKA_JSON_LINES(Record)                                                                \
  template bool parseRecordLine<Record>(std::string_view, std::size_t, Record*, std::string*);  \
  template bool parseRecordLines<Record>(std::string_view, std::vector<Record>*, std::string*); \
  template std::string formatRecordLine<Record>(const Record&);

VORKA_JSON_LINES(records::MessageRecord)
VORKA_JSON_LINES(records::SetupRecord)
VORKA_JSON_LINES(records::LetterRecord)

#undef VORKA_JSON_LINES

}  // namespace vorka::cli
