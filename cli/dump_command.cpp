#include "cli/dump_command.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/json_lines.h"
#include "cli/reporting.h"
#include "platform/errors.h"
#include "tps/tps_file.h"

namespace vorka::cli {
namespace {

using tps::FieldType;

template <typename T>
T little(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{at[i]} << (8 * i);
  T result;
  std::memcpy(&result, &value, sizeof(T));  // little-endian host: the low bytes of value
  return result;
}

// Whether one of the eight bytes of `word` needs an escape: below 0x20, 0x7F and above, '"' or
// '\\'. Each test is exact about whether some byte has the property (it may mark the wrong byte,
// which the caller does not ask).
bool needsEscape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const auto hasZero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;
  const std::uint64_t above = ((word + kOnes) | word) & kHigh;
  return (below | above | hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '\\'))) != 0;
}

// Appends `bytes` as a JSON string whose characters U+0000..U+00FF are the bytes, escaped as the
// JSON library escapes with ensure_ascii: the short escapes, and \u00xx in lower case for the
// other bytes below 0x20 and for 0x7F..0xFF.
void appendString(std::string& out, const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run of bytes that stand for themselves
  for (std::size_t i = 0; i < size; ++i) {
    // Eight bytes at a time over text that needs no escape (most of a message text).
    while (i + 8 <= size) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + i, sizeof word);
      if (needsEscape(word)) break;
      i += 8;
    }
    if (i == size) break;
    const std::uint8_t b = bytes[i];
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') continue;
    out.append(reinterpret_cast<const char*>(bytes) + plain, i - plain);
    plain = i + 1;
    out += '\\';
    switch (b) {
      case '"':
      case '\\':
        out += static_cast<char>(b);
        break;
      case '\b':
        out += 'b';
        break;
      case '\t':
        out += 't';
        break;
      case '\n':
        out += 'n';
        break;
      case '\f':
        out += 'f';
        break;
      case '\r':
        out += 'r';
        break;
      default:
        out += "u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
  }
  out.append(reinterpret_cast<const char*>(bytes) + plain, size - plain);
  out += '"';
}

template <typename T>
void appendInteger(std::string& out, T value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The value of one element of a numeric type, or a byte string for every other type or size.
void appendElement(std::string& out, FieldType type, const std::uint8_t* at, std::size_t size) {
  switch (type) {
    case FieldType::kByte:
      if (size == 1) return appendInteger(out, at[0]);
      break;
    case FieldType::kShort:
      if (size == 2) return appendInteger(out, little<std::int16_t>(at));
      break;
    case FieldType::kUshort:
      if (size == 2) return appendInteger(out, little<std::uint16_t>(at));
      break;
    case FieldType::kLong:
      if (size == 4) return appendInteger(out, little<std::int32_t>(at));
      break;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kUlong:
      if (size == 4) return appendInteger(out, little<std::uint32_t>(at));
      break;
    // Reals are rare: the JSON library writes them, as the shortest text that reads back the
    // same (and null for a NaN or an infinity).
    case FieldType::kSreal:
      if (size == 4) {
        out += nlohmann::ordered_json(little<float>(at)).dump();
        return;
      }
      break;
    case FieldType::kReal:
      if (size == 8) {
        out += nlohmann::ordered_json(little<double>(at)).dump();
        return;
      }
      break;
    default:
      break;
  }
  appendString(out, at, size);
}

bool isNumeric(FieldType type) {
  switch (type) {
    case FieldType::kByte:
    case FieldType::kShort:
    case FieldType::kUshort:
    case FieldType::kLong:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kUlong:
    case FieldType::kSreal:
    case FieldType::kReal:
      return true;
    default:
      return false;
  }
}

// How the records of a declaration become JSON objects: one key per stored name in the order of
// its first field. A name that a damaged or foreign definition repeats keeps its first place and
// takes the value of its last field, as an object filled field by field does.
class LineWriter {
 public:
  explicit LineWriter(const tps::Declaration& declaration) : declaration_(declaration) {
    for (const tps::Field& field : declaration.fields) {
      // A stored name is Latin-1 text like the values: a damaged or foreign file may hold any
      // byte in it, and the JSON string takes each byte as the character of the same code.
      std::string key;
      appendString(key, reinterpret_cast<const std::uint8_t*>(field.name.data()), field.name.size());
      key += ':';
      const auto found = std::find(keys_.begin(), keys_.end(), key);
      slotOf_.push_back(static_cast<std::size_t>(found - keys_.begin()));
      if (found == keys_.end()) keys_.push_back(std::move(key));
    }
    values_.resize(keys_.size());
  }

  // Appends the line of `image` (with its line feed) to `out`.
  void append(std::span<const std::uint8_t> image, std::string& out) {
    for (std::size_t i = 0; i < declaration_.fields.size(); ++i) {
      const tps::Field& field = declaration_.fields[i];
      std::string& value = values_[slotOf_[i]];
      value.clear();
      // checkDeclaration at OPEN keeps every field inside the record.
      const std::uint8_t* at = image.data() + field.offset;
      if (field.elementCount > 1 && isNumeric(field.type) && field.size % field.elementCount == 0) {
        const std::size_t each = field.size / field.elementCount;
        value += '[';
        for (std::size_t e = 0; e < field.elementCount; ++e) {
          if (e > 0) value += ',';
          appendElement(value, field.type, at + e * each, each);
        }
        value += ']';
      } else {
        appendElement(value, field.type, at, field.size);
      }
    }
    out += '{';
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      if (k > 0) out += ',';
      out += keys_[k];
      out += values_[k];
    }
    out += "}\n";
  }

 private:
  const tps::Declaration& declaration_;
  std::vector<std::string> keys_;    // each as a JSON string with its colon
  std::vector<std::size_t> slotOf_;  // field index -> key index
  std::vector<std::string> values_;  // the current record's value of each key
};

int report(const tps::TpsFile& file, const std::string& name, std::ostream& err) {
  err << describeFileError(file, name) << '\n';
  return kExitFailure;
}

}  // namespace

int runDump(platform::FileSystem& fs, const std::string& name, std::ostream& out, std::ostream& err) {
  tps::TpsFile file(fs, name);
  if (file.open(tps::kAccessRead | tps::kShareDenyWrite) != kOk) return report(file, name, err);
  // The lines go out in large blocks: one write per megabyte, not one per line.
  constexpr std::size_t kBlock = 1u << 20;
  std::string lines;
  lines.reserve(kBlock + (1u << 16));
  LineWriter writer(file.declaration());
  int code = file.set();
  while (code == kOk && (code = file.next()) == kOk) {
    writer.append(file.buffer(), lines);
    if (lines.size() >= kBlock) {
      out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
      lines.clear();
    }
  }
  out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  out.flush();
  if (code != kRecordNotAvailable) {
    report(file, name, err);
    (void)file.close();
    return kExitFailure;
  }
  return file.close() == kOk ? 0 : report(file, name, err);
}

}  // namespace vorka::cli
