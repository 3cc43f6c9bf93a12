// Creating a table in a TPS file: the old table of the name removed with all its records, a new
// table number, and the new table's bookkeeping records (name, definition, statistics, collation).
#pragma once

#include <cstdint>
#include <string_view>

#include "tps/declaration.h"
#include "tps/record_store.h"

namespace vorka::tps {

// Creates table `name` (upper case) of `declaration` in `store`:
//  1. when a table name record of `name` exists, it is removed and then every record whose key
//     begins with its table number (data, entries, statistics, definition, collation, memos);
//     other tables are not touched;
//  2. a new table number is issued (above every number used before in the file);
//  3. the table name record, the definition records, the statistics records of the data and of
//     each key (count 0, auxiliary 0) and the collation record (the system's tables with the
//     declared OEM flag) are inserted.
// *table receives the new number. Returns 0 or the store's code (90 for a corruption, including
// a table name record too short to hold a number, recorded in the store as kBadTableNameRecord).
// REQUIRES: write state; checkDeclaration(declaration) == 0.
[[nodiscard]] int createTable(RecordStore& store, std::string_view name, const Declaration& declaration,
                              std::uint32_t* table);

}  // namespace vorka::tps
