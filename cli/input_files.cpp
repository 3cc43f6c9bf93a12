#include "cli/input_files.h"

#include <memory>

#include "platform/errors.h"
#include "platform/whole_file.h"

namespace vorka::cli {

int readWholeFile(platform::FileSystem& fs, const std::string& path, std::string* bytes) {
  // An input file is a few records; anything far larger is not one of ours.
  constexpr std::uint64_t kMaxInput = 64u << 20;
  return platform::readWholeFile(fs, path, kMaxInput, bytes);
}

template <typename Record>
bool loadRecords(platform::FileSystem& fs, const std::string& path, std::vector<Record>* records,
                 std::string* error) {
  std::string text;
  if (const int rc = readWholeFile(fs, path, &text); rc != kOk) {
    *error = path + ": " + std::to_string(rc) + " " + std::string(errorText(rc));
    return false;
  }
  if (!parseRecordLines(text, records, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

template <typename Record>
bool loadOneRecord(platform::FileSystem& fs, const std::string& path, Record* record, std::string* error) {
  std::vector<Record> records;
  if (!loadRecords(fs, path, &records, error)) return false;
  if (records.size() != 1) {
    *error = path + ": holds " + std::to_string(records.size()) + " records; expected one " +
             std::string(JsonForm<Record>::kWhat) + " record";
    return false;
  }
  *record = records.front();
  return true;
}

template bool loadRecords(platform::FileSystem&, const std::string&, std::vector<records::LetterRecord>*,
                          std::string*);
template bool loadOneRecord(platform::FileSystem&, const std::string&, records::MessageRecord*, std::string*);
template bool loadOneRecord(platform::FileSystem&, const std::string&, records::SetupRecord*, std::string*);

}  // namespace vorka::cli
