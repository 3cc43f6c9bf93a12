#include "cli/json_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <utility>

#ifdef VORKA_SIMDJSON
#include <simdjson.h>
#endif

#include "platform/threads.h"

namespace vorka::cli {
namespace {

using records::FieldDescriptor;
using records::FieldType;

std::string lineError(std::size_t lineNumber, std::string_view what) {
  return "line " + std::to_string(lineNumber) + ": " + std::string(what);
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

// Stores the JSON string `utf8` (already validated by the parser) into the text field `f` of the
// byte image, one byte per character, padded with spaces as the assignment rule pads a shorter
// value. Gives "" or the refusal; a refused value may leave the field half written.
std::string storeText(const std::string& utf8, const FieldDescriptor& f, std::uint8_t* image) {
  std::uint8_t* const at = image + f.offset;
  std::memset(at, ' ', f.width);
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t code = 0;
    if (!nextUtf8Character(utf8, &i, &code) || code > 0xFF) {
      return "character " + unicodeName(code) + " at position " + std::to_string(count + 1) +
             " is above U+00FF (one byte per character)";
    }
    if (count < f.width) at[count] = static_cast<std::uint8_t>(code);
    ++count;
  }
  if (count > f.width) {
    return std::to_string(count) + " characters do not fit its " + std::to_string(f.width);
  }
  return {};
}

// Stores the integer `n` into the BYTE or SHORT field `f`. Gives "" or the refusal, which shows
// the number in decimal.
template <typename Integer>
std::string storeInteger(Integer n, const FieldDescriptor& f, std::uint8_t* image) {
  if (f.type == FieldType::kText) return "expected a string";
  const bool isByte = f.type == FieldType::kByte;
  const std::int64_t low = isByte ? 0 : std::numeric_limits<std::int16_t>::min();
  const std::int64_t high = isByte ? 255 : std::numeric_limits<std::int16_t>::max();
  if (!std::in_range<std::int64_t>(n) || static_cast<std::int64_t>(n) < low ||
      static_cast<std::int64_t>(n) > high) {
    return std::to_string(n) + " does not fit " +
           (isByte ? "a BYTE (0 to 255)" : "a SHORT (-32768 to 32767)");
  }
  if (isByte) {
    image[f.offset] = static_cast<std::uint8_t>(n);
  } else {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(n));
    image[f.offset] = static_cast<std::uint8_t>(u & 0xFFu);
    image[f.offset + 1] = static_cast<std::uint8_t>(u >> 8);
  }
  return {};
}

// The field of the record that `key` names ("MTB:FONT"), or null.
template <typename Record>
const FieldDescriptor* findField(std::string_view key) {
  const std::string_view prefix = JsonForm<Record>::kPrefix;
  if (key.size() <= prefix.size() || !key.starts_with(prefix) || key[prefix.size()] != ':') return nullptr;
  const std::string_view name = key.substr(prefix.size() + 1);
  for (const FieldDescriptor& f : Record::kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The parser's events for one line, each field of the top-level object stored straight into the
// record's byte image. The refusals keep their order of precedence: bad JSON anywhere in the line
// wins, then a value that is not an object, then the first key given twice, then the field whose
// key sorts first among the refused ones (as if the keys were taken in sorted order).
template <typename Record>
class RecordEvents {
 public:
  using json = nlohmann::json;
  using Form = JsonForm<Record>;

  explicit RecordEvents(typename Record::Bytes* image) : image_(image) {}

  bool null() { return wrongKind(); }
  bool boolean(bool /*value*/) { return wrongKind(); }
  bool number_integer(json::number_integer_t n) { return integer(n); }
  bool number_unsigned(json::number_unsigned_t n) { return integer(n); }
  bool number_float(json::number_float_t /*n*/, const json::string_t& /*text*/) { return wrongKind(); }
  bool string(json::string_t& text) {
    if (atField()) {
      if (field_->type != FieldType::kText) return wrongKind();
      refuse(storeText(text, *field_, image_->data()));
    }
    return true;
  }
  bool binary(json::binary_t& /*bytes*/) { return true; }

  bool start_object(std::size_t /*count*/) {
    if (depth_ == 0) isObject_ = true;
    return open();
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t /*count*/) { return open(); }
  bool end_array() { return close(); }

  bool key(json::string_t& key) {
    if (depth_ != 1 || !isObject_) return true;
    key_ = key;
    field_ = findField<Record>(key);
    if (field_ == nullptr) {
      noteKey(&unknownSeen_);
      refuse("unknown field of a " + std::string(Form::kWhat) + " record");
    } else {
      const auto index = static_cast<std::size_t>(field_ - Record::kFields.data());
      if (fieldSeen_[index] && repeated_.empty()) repeated_ = key;
      fieldSeen_[index] = true;
    }
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*lastToken*/, const json::exception& e) {
    if (const auto* parse = dynamic_cast<const json::parse_error*>(&e)) {
      // The parser's text reads "[json.exception...] parse error at line 1, column C: why"; the
      // line is ours to number, so only the column and the reason are kept.
      const std::string what = parse->what();
      // Its "last read" echo may hold the raw bytes that broke the line: left out.
      const std::size_t why = what.find(": ", what.find("column"));
      std::string reason = why == std::string::npos ? what : what.substr(why + 2);
      reason = reason.substr(0, reason.find("; last read"));
      syntax_ = "bad JSON at column " + std::to_string(parse->byte) + ": " + reason;
    } else {
      syntax_ = std::string("bad JSON: ") + e.what();
    }
    return false;
  }

  // The refusal of the whole line without its line number, or "".
  std::string refusal() const {
    if (!syntax_.empty()) return syntax_;
    if (!isObject_) return "expected a JSON object holding one " + std::string(Form::kWhat) + " record";
    if (!repeated_.empty()) return fieldText(repeated_, "given twice");
    if (refused_) return fieldText(refusedKey_, refusedWhy_);
    return {};
  }

 private:
  static std::string fieldText(const std::string& key, const std::string& what) {
    return "field \"" + key + "\": " + what;
  }

  // A key outside the record is remembered by name, so that it too is caught when given twice.
  void noteKey(std::set<std::string>* seen) {
    if (!seen->insert(key_).second && repeated_.empty()) repeated_ = key_;
  }

  // True when the value now read belongs to a known field of the top-level object.
  bool atField() const { return depth_ == 1 && isObject_ && field_ != nullptr; }

  // A value of the wrong kind for its field: null, true, false, a fraction, an object, an array.
  bool wrongKind() {
    if (atField()) refuse(field_->type == FieldType::kText ? "expected a string" : "expected an integer");
    return true;
  }

  template <typename Integer>
  bool integer(Integer n) {
    if (atField()) refuse(storeInteger(n, *field_, image_->data()));
    return true;
  }

  bool open() {
    // An object or array as a field's value is refused like any other value of the wrong kind.
    if (depth_ == 1) wrongKind();
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  // Keeps the refusal of the current key if it sorts before the one kept so far.
  void refuse(std::string why) {
    if (why.empty()) return;
    if (!refused_ || key_ < refusedKey_) {
      refused_ = true;
      refusedKey_ = key_;
      refusedWhy_ = std::move(why);
    }
  }

  typename Record::Bytes* image_;
  std::size_t depth_ = 0;
  bool isObject_ = false;
  std::string key_;
  const FieldDescriptor* field_ = nullptr;
  std::array<bool, Record::kFields.size()> fieldSeen_{};
  std::set<std::string> unknownSeen_;
  std::string repeated_;
  bool refused_ = false;
  std::string refusedKey_;
  std::string refusedWhy_;
  std::string syntax_;
};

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

namespace {

// The refusal of `line` by the parser's events ("" when it reads), *image filled from the
// record's defaults.
template <typename Record>
std::string readByEvents(std::string_view line, typename Record::Bytes* image) {
  *image = JsonForm<Record>::defaults().toBytes();
  RecordEvents<Record> events(image);
  nlohmann::json::sax_parse(line.begin(), line.end(), &events);
  return events.refusal();
}

#ifdef VORKA_SIMDJSON
// Stores the JSON string `utf8` (valid UTF-8, as the parser leaves it) into the text field `f`
// of the byte image when every character is U+0000..U+00FF and they fit the field; false
// otherwise, the field perhaps half written.
bool storeLatin1(std::string_view utf8, const FieldDescriptor& f, std::uint8_t* image) {
  std::uint8_t* const at = image + f.offset;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (count == f.width) return false;
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      at[count++] = byte;
      ++i;
      continue;
    }
    char32_t code = 0;
    if (!nextUtf8Character(utf8, &i, &code) || code > 0xFF) return false;
    at[count++] = static_cast<std::uint8_t>(code);
  }
  std::memset(at + count, ' ', f.width - count);
  return true;
}
#endif

// Reads JSON lines in two ways. Most lines go through simdjson, which scans a line in blocks:
// it takes a line only when the line is a JSON object whose every key is a field of the record,
// given once, with a value of the field's kind that fits it, and stores those values. Every
// other line, the refused ones and the few valid ones that simdjson does not take (a number
// beyond 64 bits, a byte order mark before the object), is read again through the parser's
// events, which decide it and word the refusal. So a line reads into the same record, and is
// refused with the same text, as through the events alone (which read every line in a build
// without simdjson).
template <typename Record>
class LineReader {
 public:
  // The refusal of `line` without its line number, or "" with *image filled.
  std::string read(std::string_view line, typename Record::Bytes* image) {
#ifdef VORKA_SIMDJSON
    if (readFast(line, image)) return {};
#endif
    return readByEvents<Record>(line, image);
  }

#ifdef VORKA_SIMDJSON
 private:
  bool readFast(std::string_view line, typename Record::Bytes* image) {
    // simdjson reads up to SIMDJSON_PADDING bytes past the end of its input: the line is copied
    // into a buffer with that room.
    if (padded_.size() < line.size() + simdjson::SIMDJSON_PADDING) {
      padded_.resize(line.size() + simdjson::SIMDJSON_PADDING);
    }
    std::memcpy(padded_.data(), line.data(), line.size());
    simdjson::dom::object object;
    if (parser_.parse(padded_.data(), line.size(), false).get_object().get(object) != simdjson::SUCCESS) {
      return false;
    }
    *image = defaults_;
    std::array<bool, Record::kFields.size()> seen{};
    for (const simdjson::dom::key_value_pair field : object) {
      const FieldDescriptor* f = findField<Record>(field.key);
      if (f == nullptr) return false;
      bool& given = seen[static_cast<std::size_t>(f - Record::kFields.data())];
      if (given) return false;
      given = true;
      if (f->type == FieldType::kText) {
        std::string_view text;
        if (field.value.get_string().get(text) != simdjson::SUCCESS ||
            !storeLatin1(text, *f, image->data())) {
          return false;
        }
        continue;
      }
      std::int64_t n = 0;
      if (field.value.get_int64().get(n) != simdjson::SUCCESS ||
          !storeInteger(n, *f, image->data()).empty()) {
        return false;
      }
    }
    return true;
  }

  const typename Record::Bytes defaults_ = JsonForm<Record>::defaults().toBytes();
  simdjson::dom::parser parser_;
  std::vector<char> padded_;
#endif
};

}  // namespace

template <typename Record>
bool parseRecordLine(std::string_view line, std::size_t lineNumber, Record* record, std::string* error) {
  LineReader<Record> reader;
  typename Record::Bytes image;
  if (std::string refusal = reader.read(line, &image); !refusal.empty()) {
    *error = lineError(lineNumber, refusal);
    return false;
  }
  *record = Record::fromBytes(image);
  return true;
}

template <typename Record>
bool parseRecordLineByEvents(std::string_view line, std::size_t lineNumber, Record* record,
                             std::string* error) {
  typename Record::Bytes image;
  if (std::string refusal = readByEvents<Record>(line, &image); !refusal.empty()) {
    *error = lineError(lineNumber, refusal);
    return false;
  }
  *record = Record::fromBytes(image);
  return true;
}

namespace {

// Reads every non-blank line of `text`, handing each record's image to `take`; false with
// *error at the first refused line. The text's first line is line `linesBefore` + 1.
template <typename Record, typename Take>
bool readRecordLines(std::string_view text, std::size_t linesBefore, std::string* error, Take take) {
  LineReader<Record> reader;
  typename Record::Bytes image;
  std::size_t lineNumber = linesBefore;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (std::string refusal = reader.read(line, &image); !refusal.empty()) {
      *error = lineError(lineNumber, refusal);
      return false;
    }
    take(image);
  }
  return true;
}

}  // namespace

template <typename Record>
bool parseRecordLines(std::string_view text, std::vector<Record>* records, std::string* error) {
  records->clear();
  return readRecordLines<Record>(text, 0, error, [&](const typename Record::Bytes& image) {
    records->push_back(Record::fromBytes(image));
  });
}

namespace {

// Below this many bytes of text the lines are read on the calling thread alone: starting threads
// would cost more than they save.
constexpr std::size_t kParallelParseFrom = std::size_t{1} << 20;
constexpr unsigned kMaxParseParts = 8;

// One part of the text, read by one thread into its own stretch of the images.
struct ParsePart {
  std::string_view text;
  std::size_t lines = 0;        // its lines, the last one perhaps without a line end
  std::size_t linesBefore = 0;  // the lines of the parts before it
  std::size_t records = 0;
  std::string error;
  bool refused = false;
};

// `text` cut at line ends into at most `count` parts of about equal size.
std::vector<ParsePart> partsOf(std::string_view text, std::size_t count) {
  std::vector<ParsePart> parts;
  for (std::size_t k = 0, from = 0; k < count && from < text.size(); ++k) {
    std::size_t to =
        k + 1 == count ? text.size() : text.find('\n', std::max(from, text.size() * (k + 1) / count));
    to = to >= text.size() ? text.size() : to + 1;
    parts.emplace_back().text = text.substr(from, to - from);
    from = to;
  }
  return parts;
}

}  // namespace

template <typename Record>
bool parseRecordImages(std::string_view text, PackedImages* images, std::string* error) {
  *images = {};
  // Threads read the parts of the text at once: first each counts its lines, then each reads
  // its lines into the room they have (a record per line at most) in a buffer that no one has
  // written before (so that its pages are first touched by the threads, not all by this one).
  // The records then close up over the room of blank lines. The first refused line of the text
  // is the one reported, as when the lines are read in turn.
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  std::vector<ParsePart> parts =
      partsOf(text, text.size() < kParallelParseFrom ? 1 : std::min(hardware, kMaxParseParts));
  platform::runParts(parts.size(), [&parts](std::size_t k) {
    const std::string_view part = parts[k].text;
    parts[k].lines =
        static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n')) + (part.ends_with('\n') ? 0 : 1);
  });
  std::size_t lines = 0;
  for (ParsePart& part : parts) {
    part.linesBefore = lines;
    lines += part.lines;
  }
  images->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(lines * Record::kSize);
  std::uint8_t* const base = images->bytes.get();
  platform::runParts(parts.size(), [&parts, base](std::size_t k) {
    ParsePart& part = parts[k];
    std::uint8_t* const start = base + part.linesBefore * Record::kSize;
    std::uint8_t* at = start;
    part.refused = !readRecordLines<Record>(part.text, part.linesBefore, &part.error,
                                            [&at](const typename Record::Bytes& image) {
                                              std::memcpy(at, image.data(), image.size());
                                              at += image.size();
                                            });
    part.records = static_cast<std::size_t>(at - start) / Record::kSize;
  });
  std::size_t records = 0;
  for (const ParsePart& part : parts) {
    if (part.refused) {
      *error = part.error;
      *images = {};
      return false;
    }
    if (records != part.linesBefore) {
      std::memmove(base + records * Record::kSize, base + part.linesBefore * Record::kSize,
                   part.records * Record::kSize);
    }
    records += part.records;
  }
  images->size = records * Record::kSize;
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

#define VORKA_JSON_LINES(Record)                                                                       \
  template bool parseRecordLine<Record>(std::string_view, std::size_t, Record*, std::string*);         \
  template bool parseRecordLineByEvents<Record>(std::string_view, std::size_t, Record*, std::string*); \
  template bool parseRecordLines<Record>(std::string_view, std::vector<Record>*, std::string*);        \
  template bool parseRecordImages<Record>(std::string_view, PackedImages*, std::string*);              \
  template std::string formatRecordLine<Record>(const Record&);

VORKA_JSON_LINES(records::MessageRecord)
VORKA_JSON_LINES(records::SetupRecord)
VORKA_JSON_LINES(records::LetterRecord)

#undef VORKA_JSON_LINES

}  // namespace vorka::cli
