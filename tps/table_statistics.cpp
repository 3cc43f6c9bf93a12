/*
 * Caches a table's statistics: get() loads an entry at first use, the caller changes it through
 * the pointer and calls touch(), and flush() writes the touched ones. get() must come before
 * touch(), which would otherwise create a zeroed entry for flush() to write.
 */
#include "tps/table_statistics.h"

#include <algorithm>

#include "platform/errors.h"
#include "tps/corruption.h"

namespace vorka::tps {

int TableStatistics::get(std::uint8_t which, Statistics** statistics) {
  auto it = entries_.find(which);
  if (it == entries_.end()) {
    std::optional<Record> record;
    if (const int rc = store_.find(statisticsKey(table_, which), &record)) return rc;
    if (!record) return kAccessDenied;
    Entry entry;
    if (!decodeStatistics(record->data(), &entry.statistics)) return store_.corrupt(kBadStatisticsRecord);
    it = entries_.emplace(which, entry).first;
  }
  *statistics = &it->second.statistics;
  return kOk;
}

int TableStatistics::flush() {
  for (const auto& [which, entry] : entries_) {
    if (!entry.changed) continue;
    const Bytes key = statisticsKey(table_, which);
    // insertRecord() requires a key that is not in the file, so the old record goes first.
    if (const int rc = store_.removeRecord(key, nullptr)) return rc;
    if (const int rc = store_.insertRecord(statisticsRecord(table_, which, entry.statistics))) return rc;
  }
  entries_.clear();
  return kOk;
}

bool TableStatistics::pending() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e.second.changed; });
}

}  // namespace vorka::tps
