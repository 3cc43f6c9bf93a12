#include "data/table_read.h"

#include "platform/errors.h"
#include "tps/checker.h"
#include "tps/tps_file.h"

namespace vorka::data {
namespace {

// Hands the salvaged records of the damaged file `path` whose record number is above `after`
// (the last one NEXT delivered) to `take`, up to `limit` records in all.
void takeSalvaged(platform::FileSystem& fs, const std::string& path, const std::string& table,
                  std::size_t recordLength, std::uint32_t after,
                  const std::function<void(std::span<const std::uint8_t>)>& take, std::size_t limit,
                  TableRead* result) {
  tps::SalvagedTable salvage;
  if (tps::salvagePath(fs, path, table, &salvage) != kOk || !salvage.found) return;
  result->salvaged = true;
  std::size_t readable = 0;
  for (const tps::SalvagedRecord& record : salvage.data) {
    if (record.data.size() != recordLength) continue;  // not a record of this declaration
    ++readable;
    if (record.number <= after || result->records == limit) continue;
    take(record.data);
    ++result->records;
  }
  if (salvage.counted && *salvage.counted >= readable) result->unread = *salvage.counted - readable;
}

}  // namespace

TableRead readTable(platform::FileSystem& fs, std::string_view name, const tps::Declaration& declaration,
                    const std::function<void(std::span<const std::uint8_t>)>& take, std::size_t limit,
                    const std::function<void(const std::string& path)>& whileHeld) {
  TableRead result;
  tps::TpsFile file(fs, name, declaration);
  int opened = file.open(tps::kSystemAccessMode);
  if (opened == kAccessDenied) {
    // Write access refused: a read-only file or medium, or another program that holds the file
    // for writing, which refuses this open as well.
    opened = file.open(tps::kAccessRead | tps::kShareDenyWrite);
    result.readOnly = opened == kOk;
  }
  result.file = file.resolvedName().path.empty() ? std::string(name) : file.resolvedName().path;
  if (opened != kOk) {
    result.code = opened;
    result.end = ReadEnd::kNotOpened;
    if (opened == kFileSystemError) {
      takeSalvaged(fs, result.file, file.resolvedName().table, declaration.recordLength, 0, take, limit,
                   &result);
      if (result.salvaged) result.end = ReadEnd::kBrokenOff;
    }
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
  const std::uint32_t delivered = result.records == 0 ? 0 : file.currentRecord();
  (void)file.close();  // a reader has nothing to commit; a failed CLOSE loses nothing read
  if (result.end == ReadEnd::kBrokenOff && code == kFileSystemError) {
    takeSalvaged(fs, result.file, file.resolvedName().table, declaration.recordLength, delivered, take, limit,
                 &result);
  }
  return result;
}

}  // namespace vorka::data
