#include "cli/dump_command.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/json_lines.h"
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

// The value of one element of a numeric type, or a byte string for every other type or size.
nlohmann::ordered_json element(FieldType type, const std::uint8_t* at, std::size_t size) {
  switch (type) {
    case FieldType::kByte:
      if (size == 1) return at[0];
      break;
    case FieldType::kShort:
      if (size == 2) return little<std::int16_t>(at);
      break;
    case FieldType::kUshort:
      if (size == 2) return little<std::uint16_t>(at);
      break;
    case FieldType::kLong:
      if (size == 4) return little<std::int32_t>(at);
      break;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kUlong:
      if (size == 4) return little<std::uint32_t>(at);
      break;
    case FieldType::kSreal:
      if (size == 4) return little<float>(at);
      break;
    case FieldType::kReal:
      if (size == 8) return little<double>(at);
      break;
    default:
      break;
  }
  return bytesToCharacters(at, size);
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

std::string recordLine(const tps::Declaration& declaration, std::span<const std::uint8_t> image) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const tps::Field& field : declaration.fields) {
    // A stored name is Latin-1 text like the values: a damaged or foreign file may hold any byte
    // in it, and the JSON string takes each byte as the character of the same code.
    const std::string name =
        bytesToCharacters(reinterpret_cast<const std::uint8_t*>(field.name.data()), field.name.size());
    // checkDeclaration at OPEN keeps every field inside the record.
    const std::uint8_t* at = image.data() + field.offset;
    if (field.elementCount > 1 && isNumeric(field.type) && field.size % field.elementCount == 0) {
      nlohmann::ordered_json values = nlohmann::ordered_json::array();
      const std::size_t each = field.size / field.elementCount;
      for (std::size_t i = 0; i < field.elementCount; ++i)
        values.push_back(element(field.type, at + i * each, each));
      object[name] = std::move(values);
    } else {
      object[name] = element(field.type, at, field.size);
    }
  }
  return object.dump(-1, ' ', /*ensure_ascii=*/true);
}

int report(const tps::TpsFile& file, std::ostream& err) {
  err << file.errorFile() << ": " << file.errorCode() << ' ' << file.errorText();
  if (!file.fileErrorText().empty()) err << " (" << file.fileErrorText() << ')';
  err << '\n';
  return kExitFailure;
}

}  // namespace

int runDump(platform::FileSystem& fs, const std::string& name, std::ostream& out, std::ostream& err) {
  tps::TpsFile file(fs, name);
  if (file.open(tps::kAccessRead | tps::kShareDenyWrite) != kOk) return report(file, err);
  int code = file.set();
  while (code == kOk && (code = file.next()) == kOk)
    out << recordLine(file.declaration(), file.buffer()) << '\n';
  out.flush();
  if (code != kRecordNotAvailable) {
    report(file, err);
    (void)file.close();
    return kExitFailure;
  }
  return file.close() == kOk ? 0 : report(file, err);
}

}  // namespace vorka::cli
