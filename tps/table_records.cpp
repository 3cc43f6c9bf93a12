/*
 * Builds the records that describe a table by pairing a key with a data part encoded here or by
 * the declaration and collation code. The statistics data part is also decoded here, at the
 * offsets used to write it.
 */
#include "tps/table_records.h"

#include <algorithm>

#include "tps/format.h"

namespace vorka::tps {

Record tableNameRecord(std::string_view name, std::uint32_t table) {
  std::uint8_t number[4];
  putBig32(number, table);
  return makeRecord(tableNameKey(name), number);
}

std::vector<Record> definitionRecords(std::uint32_t table, const Declaration& declaration) {
  Bytes stream = serialiseDefinition(declaration);
  std::vector<Record> records;
  // A stream of 1100 bytes gives blocks 0 and 1 of 512 bytes and block 2 of 76. A stream of
  // exactly 1024 gives two, with no empty block after them.
  for (std::size_t start = 0, block = 0; start < stream.size(); start += kDefinitionBlockSize, ++block) {
    std::size_t length = std::min(kDefinitionBlockSize, stream.size() - start);
    records.push_back(makeRecord(definitionKey(table, static_cast<std::uint16_t>(block)),
                                 ByteSpan(stream).subspan(start, length)));
  }
  return records;
}

Record statisticsRecord(std::uint32_t table, std::uint8_t which, const Statistics& statistics) {
  std::uint8_t data[kStatisticsDataSize];
  putLittle32(data, statistics.count);
  putLittle32(data + 4, statistics.auxiliary);
  return makeRecord(statisticsKey(table, which), data);
}

bool decodeStatistics(ByteSpan data, Statistics* statistics) {
  // On false, *statistics keeps its old values.
  if (data.size() < kStatisticsDataSize) return false;
  statistics->count = getLittle32(data.first(4));
  statistics->auxiliary = getLittle32(data.subspan(4, 4));
  return true;
}

Record collationRecord(std::uint32_t table, const Collation& collation) {
  return makeRecord(collationKey(table), encodeCollation(collation));
}

}  // namespace vorka::tps
