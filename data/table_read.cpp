#include "data/table_read.h"

#include "platform/errors.h"
#include "tps/tps_file.h"

namespace vorka::data {

TableRead readTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                    const std::function<void(std::span<const std::uint8_t>)>& take, std::size_t limit,
                    const std::function<void(const std::string& path)>& whileHeld) {
  TableRead result;
  tps::TpsFile file(fs, name, declaration);
  const int opened = file.open(tps::kSystemAccessMode);
  result.file = file.resolvedName().path.empty() ? std::string(name) : file.resolvedName().path;
  if (opened != kOk) {
    result.code = opened;
    result.end = ReadEnd::kNotOpened;
    return result;
  }
  int code = file.set();
  while (code == kOk) {
    code = file.next();
    if (code != kOk) break;
    if (result.records == limit) {
      result.end = ReadEnd::kOverLimit;
      break;
    }
    take(file.buffer());
    ++result.records;
  }
  if (result.end != ReadEnd::kOverLimit && code != kRecordNotAvailable) {
    result.code = code;
    result.end = ReadEnd::kBrokenOff;
  }
  if (whileHeld) whileHeld(result.file);
  (void)file.close();  // a reader has nothing to commit; a failed CLOSE loses nothing read
  return result;
}

}  // namespace vorka::data
