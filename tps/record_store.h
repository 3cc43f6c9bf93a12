// The record-level view of a TPS file that the table layer writes through (create table, key
// entries, statistics): find, walk, insert, remove and number issuing, over the pager.
#pragma once

#include <cstdint>
#include <optional>

#include "tps/record.h"

namespace vorka::tps {

class Pager;

// Results are codes of platform/errors.h; 90 (kFileSystemError) reports a corruption whose
// status the implementation keeps. REQUIRES for the writing calls: write state entered.
class RecordStore {
 public:
  virtual ~RecordStore() = default;
  // The record whose key equals `key`, or an empty optional.
  [[nodiscard]] virtual int find(ByteSpan key, std::optional<Record>* record) = 0;
  // The key must not be in the file (a consistency failure otherwise).
  [[nodiscard]] virtual int insertRecord(const Record& record) = 0;
  // The record must be in the file (a consistency failure otherwise); *removed may be null.
  [[nodiscard]] virtual int removeRecord(ByteSpan key, Record* removed) = 0;
  // Every record whose key begins with the 4-byte big-endian `table`.
  [[nodiscard]] virtual int removeTable(std::uint32_t table) = 0;
  // The next table or record number (LastNumber + 1).
  [[nodiscard]] virtual int issueNumber(std::uint32_t* number) = 0;
  // Records a corruption found in a record of the store (the first one recorded stays) and
  // returns kFileSystemError (90).
  [[nodiscard]] virtual int corrupt(int status) = 0;
};

// The store of an open pager. `pager` must outlive it.
class PagerRecords final : public RecordStore {
 public:
  explicit PagerRecords(Pager& pager) : pager_(pager) {}
  [[nodiscard]] int find(ByteSpan key, std::optional<Record>* record) override;
  [[nodiscard]] int insertRecord(const Record& record) override;
  [[nodiscard]] int removeRecord(ByteSpan key, Record* removed) override;
  [[nodiscard]] int removeTable(std::uint32_t table) override;
  [[nodiscard]] int issueNumber(std::uint32_t* number) override;
  [[nodiscard]] int corrupt(int status) override;

 private:
  Pager& pager_;
};

}  // namespace vorka::tps
