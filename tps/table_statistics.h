// The statistics records of one table (the data count and each key's entry count and auxiliary
// number) held in memory while the file is in write state, and written back before a commit, so
// that a batch of additions changes each statistics record once instead of once per record.
#pragma once

#include <cstdint>
#include <map>

#include "tps/record_store.h"
#include "tps/table_records.h"

namespace vorka::tps {

class TableStatistics {
 public:
  // `store` must outlive the object.
  TableStatistics(RecordStore& store, std::uint32_t table) : store_(store), table_(table) {}

  // The statistics of `which` (F3 for the data or a key number) as they stand with the changes
  // not yet written, loaded from the file at first use. kAccessDenied (5) when the table has no
  // such record (it was removed since OPEN); 90 for a corruption of the store, or for a malformed
  // record, which is recorded in the store as kBadStatisticsRecord. The pointer stays valid until
  // flush() or forget().
  [[nodiscard]] int get(std::uint8_t which, Statistics** statistics);
  // Marks `which` changed (after the caller changed what get() gave).
  void touch(std::uint8_t which) { entries_[which].changed = true; }

  // Writes every changed record back (remove, then insert) and forgets them all. REQUIRES:
  // write state. On an error the caller drops the uncommitted changes.
  [[nodiscard]] int flush();
  // Forgets everything held (after the uncommitted changes were dropped, or at a commit).
  void forget() { entries_.clear(); }
  [[nodiscard]] bool pending() const;
  void setTable(std::uint32_t table) {
    forget();
    table_ = table;
  }

 private:
  struct Entry {
    Statistics statistics;
    bool changed = false;
  };
  RecordStore& store_;
  std::uint32_t table_;
  std::map<std::uint8_t, Entry> entries_;
};

}  // namespace vorka::tps
