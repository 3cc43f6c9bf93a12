// TEST-ONLY: a RecordStore over an ordered map, for testing the table layer (create table, key
// entries, statistics) apart from the pager. Misuse (an insert of a present key, a removal of an
// absent one) is reported as 90 like the pager's consistency failures.
#pragma once

#include <map>

#include "platform/errors.h"
#include "tps/record.h"
#include "tps/record_store.h"

namespace vorka::tps::testing {

struct KeyLess {
  bool operator()(const Bytes& a, const Bytes& b) const { return compareKeys(a, b) < 0; }
};

class MapRecords final : public RecordStore {
 public:
  int find(ByteSpan key, std::optional<Record>* record) override {
    record->reset();
    if (auto it = records.find(Bytes(key.begin(), key.end())); it != records.end()) *record = it->second;
    return kOk;
  }
  int insertRecord(const Record& record) override {
    ++inserts;
    return records.emplace(Bytes(record.key().begin(), record.key().end()), record).second ? kOk
                                                                                           : kFileSystemError;
  }
  int removeRecord(ByteSpan key, Record* removed) override {
    auto it = records.find(Bytes(key.begin(), key.end()));
    if (it == records.end()) return kFileSystemError;
    if (removed) *removed = it->second;
    records.erase(it);
    return kOk;
  }
  int corrupt(int found) override {
    if (status == 0) status = found;
    return kFileSystemError;
  }
  int removeTable(std::uint32_t table) override {
    std::erase_if(records, [&](const auto& entry) {
      return entry.first.size() >= 4 && entry.first[0] != 0xFE && entry.first[0] != 0xFF &&
             getBig32(ByteSpan(entry.first).first(4)) == table;
    });
    return kOk;
  }
  int issueNumber(std::uint32_t* number) override {
    *number = ++lastNumber;
    return kOk;
  }

  std::map<Bytes, Record, KeyLess> records;
  std::uint32_t lastNumber = 0;
  int inserts = 0;
  int status = 0;  // the first corruption recorded
};

}  // namespace vorka::tps::testing
