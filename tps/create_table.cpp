/*
 * Replaces or creates one table through a fixed sequence of calls on the record store. The table
 * number ties the steps together: the name record leads to it, and the definition, statistics and
 * collation records are built from it. A nonzero code from a step ends the sequence at once;
 * nothing here undoes the steps before it.
 */
#include "tps/create_table.h"

#include <optional>

#include "platform/errors.h"
#include "tps/collation.h"
#include "tps/corruption.h"
#include "tps/format.h"
#include "tps/table_records.h"

namespace vorka::tps {

int createTable(RecordStore& store, std::string_view name, const Declaration& declaration,
                std::uint32_t* table) {
  const Bytes nameKey = tableNameKey(name);
  std::optional<Record> old;
  if (const int rc = store.find(nameKey, &old)) return rc;
  if (old) {
    if (old->data().size() < 4) return store.corrupt(kBadTableNameRecord);
    const std::uint32_t oldTable = getBig32(old->data().first(4));
    if (const int rc = store.removeRecord(nameKey, nullptr)) return rc;
    if (const int rc = store.removeTable(oldTable)) return rc;
  }
  std::uint32_t number = 0;
  if (const int rc = store.issueNumber(&number)) return rc;
  if (const int rc = store.insertRecord(tableNameRecord(name, number))) return rc;
  for (const Record& block : definitionRecords(number, declaration)) {
    if (const int rc = store.insertRecord(block)) return rc;
  }
  if (const int rc = store.insertRecord(statisticsRecord(number, kStatisticsOfData, {}))) return rc;
  for (std::size_t k = 0; k < declaration.keys.size(); ++k) {
    // The cast keeps the key number whole because checkDeclaration allows at most 240 keys, 0 to
    // 239.
    if (const int rc = store.insertRecord(statisticsRecord(number, static_cast<std::uint8_t>(k), {})))
      return rc;
  }
  if (const int rc = store.insertRecord(collationRecord(number, systemCollation(declaration.oem)))) return rc;
  *table = number;
  return kOk;
}

}  // namespace vorka::tps
