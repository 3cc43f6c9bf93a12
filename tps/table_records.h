// The bookkeeping records that describe a table inside its file: the table name record, the
// definition records, the statistics records and the collation record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tps/collation.h"
#include "tps/declaration.h"
#include "tps/record.h"

namespace vorka::tps {

// Key FE + `name` (upper case, as given), data part the table number big-endian.
Record tableNameRecord(std::string_view name, std::uint32_t table);

// The definition stream of `declaration` cut into 512-byte blocks: block b is the record with
// key (table, FA, b low byte first); the last block holds the remaining 1..512 bytes.
std::vector<Record> definitionRecords(std::uint32_t table, const Declaration& declaration);

// Statistics data part (8 bytes): count and auxiliary number, both unsigned little-endian.
struct Statistics {
  std::uint32_t count = 0;
  std::uint32_t auxiliary = 0;
};
inline constexpr std::size_t kStatisticsDataSize = 8;

// Key (table, F6, which), `which` F3 for the data or the key number.
Record statisticsRecord(std::uint32_t table, std::uint8_t which, const Statistics& statistics);
// Reads a statistics data part; false when it holds fewer than 8 bytes.
[[nodiscard]] bool decodeStatistics(ByteSpan data, Statistics* statistics);

// Key (table, FB, 01), data part the 1153 bytes of `collation`.
Record collationRecord(std::uint32_t table, const Collation& collation);

}  // namespace vorka::tps
