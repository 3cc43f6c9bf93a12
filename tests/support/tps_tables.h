// TEST-ONLY: the records of a table as creating it and adding records would leave them (name,
// definition, statistics, collation, data and key entries), for files laid out by tps_builder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tps/collation.h"
#include "tps/declaration.h"
#include "tps/record.h"

namespace vorka::tps::testing {

struct TableOptions {
  std::uint32_t table = 1;
  std::uint32_t firstRecord = 2;  // record numbers follow on from here
  std::string name = "UNNAMED";
  bool oem = false;        // the collation record's OEM flag
  bool statistics = true;  // write the statistics records
  bool collation = true;   // write the collation record
  // The stored stream; by default the declaration's own.
  std::optional<Bytes> definition = std::nullopt;
};

// The table's records for data `images` (each of the record length), numbered from
// options.firstRecord. The data statistics count is images.size().
std::vector<Record> tableRecords(const Declaration& declaration, const std::vector<Bytes>& images,
                                 const TableOptions& options = {});

// The last number such a table uses (the header's LastNumber).
std::uint32_t lastNumberOf(const std::vector<Bytes>& images, const TableOptions& options = {});

// Appends to `declaration` a field of `type` at `offset`, `size` bytes in all over `elements`
// elements, numbered as the next field; a text type gets its length per element.
void addField(Declaration& declaration, FieldType type, std::uint32_t offset, std::string name,
              std::uint32_t size, std::uint32_t elements = 1);

// A record image of `length` bytes: `text` at the start, spaces after it.
Bytes textImage(std::size_t length, const std::string& text);

// `count` message records (286 bytes each, as the message file holds them) of varied texts, so
// of varied compression, with script names and effects: the records the write benchmark stores
// and whose saves the write-image guard fingerprints.
std::vector<Bytes> variedMessageImages(int count);

}  // namespace vorka::tps::testing
