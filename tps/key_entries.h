// Keeping a table's key entries in step with its data records: the entries of a record added,
// changed or removed, the duplicate check (code 40) and the keys' statistics counts.
#pragma once

#include <cstdint>

#include "tps/collation.h"
#include "tps/declaration.h"
#include "tps/record.h"
#include "tps/record_store.h"
#include "tps/table_statistics.h"

namespace vorka::tps {

// The table whose entries are kept: its number, declaration and collation, with the store and
// the statistics they are kept in. All references must outlive the calls.
struct KeyedTable {
  RecordStore& store;
  TableStatistics& statistics;
  std::uint32_t table;
  const Declaration& declaration;
  const Collation& collation;
};

// Adds the entries of the record `image` numbered `recordNumber`, key by key in declaration
// order: a key built on demand stores no entry and lowers its auxiliary number to the record
// number (or sets it when 0); an optional key whose components are all blank gets none; a key
// without duplicates whose entry key is already in the file fails the addition with
// kCreatesDuplicateKey (40); every stored entry raises its key's count by one. On 40 (and on
// kAccessDenied for a missing statistics record) the entries and counts of the earlier keys are
// undone first, so nothing of the addition is left. Other codes (90) leave the undoing to the
// caller, who drops the uncommitted changes. REQUIRES: write state, image.size() >= recordLength.
[[nodiscard]] int addKeyEntries(const KeyedTable& t, ByteSpan image, std::uint32_t recordNumber);

// Removes the entries of a record as stored (`image`) and lowers the counts. An entry that is
// missing is skipped (nothing to remove).
[[nodiscard]] int removeKeyEntries(const KeyedTable& t, ByteSpan image, std::uint32_t recordNumber);

// Changes the entries of record `recordNumber` from `oldImage` to `newImage`, key by key: equal
// entries are left alone; otherwise the new entry is stored first (with the duplicate check,
// whose failure undoes the earlier keys' changes and returns 40), then the old one removed when
// it is found for this record; counts follow the net effect.
[[nodiscard]] int changeKeyEntries(const KeyedTable& t, ByteSpan oldImage, ByteSpan newImage,
                                   std::uint32_t recordNumber);

}  // namespace vorka::tps
