/*
 * Lays keys, data and numbers out as the byte strings that the tree stores and orders. The key
 * builders that take a table number start from its prefix and write the rest behind it, so
 * byte-wise comparison groups records by table first and by kind second. No state is kept between
 * calls.
 */
#include "tps/record.h"

#include <algorithm>
#include <cstring>

#include "tps/format.h"

namespace vorka::tps {

Record makeRecord(ByteSpan key, ByteSpan data) {
  Record record;
  record.bytes.reserve(key.size() + data.size());
  record.bytes.assign(key.begin(), key.end());
  record.bytes.insert(record.bytes.end(), data.begin(), data.end());
  record.keyLength = static_cast<std::uint16_t>(key.size());
  return record;
}

std::uint16_t getLittle16(ByteSpan b) {
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t getLittle32(ByteSpan b) {
  // Each byte is widened before its shift: as a promoted int, a fourth byte of 0x80 or more would
  // reach the sign bit.
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

std::uint32_t getBig32(ByteSpan b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

void putLittle16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

void putLittle32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putBig32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

Bytes tablePrefix(std::uint32_t table, std::uint8_t kind) {
  Bytes key(kTablePrefixLength);
  putBig32(key.data(), table);
  key[4] = kind;
  return key;
}

Bytes dataKey(std::uint32_t table, std::uint32_t recordNumber) {
  Bytes key = tablePrefix(table, kDataKind);
  key.resize(kDataKeyLength);
  // The pointer is taken after the resize, since growing may move the buffer. Record 258 ends the
  // key with 00 00 01 02.
  putBig32(key.data() + 5, recordNumber);
  return key;
}

Bytes statisticsKey(std::uint32_t table, std::uint8_t which) {
  Bytes key = tablePrefix(table, kStatisticsKind);
  key.push_back(which);
  return key;
}

Bytes definitionKey(std::uint32_t table, std::uint16_t block) {
  Bytes key = tablePrefix(table, kDefinitionKind);
  key.resize(kDefinitionKeyLength);
  // Low byte first, so blocks do not sort by number: block 256 (00 01) comes before block 1 (01
  // 00).
  putLittle16(key.data() + 5, block);
  return key;
}

Bytes collationKey(std::uint32_t table) {
  Bytes key = tablePrefix(table, kCollationKind);
  key.push_back(kCollationWhich);
  return key;
}

Bytes memoKey(std::uint32_t table, std::uint32_t recordNumber, std::uint8_t memo, std::uint16_t sequence) {
  Bytes key = tablePrefix(table, kMemoKind);
  key.resize(kMemoKeyLength);
  putBig32(key.data() + 5, recordNumber);
  key[9] = memo;
  // High byte first, so the entries of one memo sort by sequence: 255 (00 FF) before 256 (01 00).
  key[10] = static_cast<std::uint8_t>(sequence >> 8);
  key[11] = static_cast<std::uint8_t>(sequence);
  return key;
}

Bytes tableNameKey(std::string_view name) {
  Bytes key;
  key.reserve(1 + name.size());
  key.push_back(kTableNameKind);
  key.insert(key.end(), name.begin(), name.end());
  return key;
}

Bytes transactionMarkerKey() {
  return Bytes{kTransactionMarkerKind};
}

}  // namespace vorka::tps
