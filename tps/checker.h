// The structural checker of a TPS file: reads every page slot of the header's regions and verifies
// every invariant of the format (header, regions, page images, tree, records, bookkeeping records,
// key entries), reporting each violation found as one line of text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tps/record.h"

namespace vorka::tps {

struct CheckOptions {
  // A normally closed file: no pending log and a length equal to its end of data. Without it the
  // file may continue past its end of data (a log or freed pages not yet cut away).
  bool closed = true;
};

// Checks the file as it stands, without recovering a pending log (a pending log is reported and
// the state at offset 0 is checked). Appends one line per violation to *violations, in file order
// (header, regions, pages by slot, tree, records, tables). What is checked:
//  - header (a file of length 0 is a sound new file): length, magic, own offset and size, reserved bytes,
//  LogStart / LogEnd against the end
//    of data and the file length, LastNumber below FE000000, Changes 0 exactly for a file without
//    pages;
//  - regions: entry 0 zero, RegionStart[1] zero, sizes multiples of the class, ascending without
//    overlap, an empty region at the end of the region before it, every gap below a region
//    smaller than one page of its class;
//  - each slot: its image decodes, its own-offset field, SizeEstimate equals the estimate of its
//    records, and re-encoding the decoded page gives the image byte for byte (lengths flags,
//    shared prefixes, compression kept exactly when it saves a block, B0 filler);
//  - tree: the root and every child are slots, every slot is reached exactly once, levels fall by
//    one, separators are key-only copies of their child's first key, keys lie within their
//    parent's range, the first record is the empty record;
//  - records: every key is of a known kind with the length of its kind; table and record numbers
//    at most LastNumber; a table name record for every table, upper-case and naming one table;
//    definition blocks numbered from 0, all but the last full, parsing to a sound declaration;
//    data records of the record length; statistics of the data and of every key, counts equal to
//    the data records and entries; the collation record's size; every key entry exactly the one
//    built from a data record, and every data record's entries present; memo records of an
//    existing record and memo.
// Returns 0 when the check ran (violations or not), or the code of a failed read or length.
[[nodiscard]] int checkFile(platform::File& file, const CheckOptions& options,
                            std::vector<std::string>* violations);

// Opens `path` (a native path) for reading, denying write to others, and checks it.
[[nodiscard]] int checkPath(platform::FileSystem& fs, const std::string& path, const CheckOptions& options,
                            std::vector<std::string>* violations);

// What can still be read of one table of a damaged file: the data records of every page slot that
// decodes, whether or not the tree still reaches it, so that one damaged page (a leaf, or a parent
// whose subtree the tree walk loses) costs only the records it holds itself.
struct SalvagedRecord {
  std::uint32_t number = 0;  // the record number
  Bytes data;                // the data part: the record image
};
struct SalvagedTable {
  bool found = false;                // a table name record of that name was read
  std::uint32_t table = 0;           // its table number
  std::vector<SalvagedRecord> data;  // its data records, in ascending record number (file order)
  // The count of its data statistics record, when that record was read.
  std::optional<std::uint32_t> counted;
};

// Gathers the table `tableName` (upper case, as OPEN resolves it) from every slot of the regions
// of the header at offset 0, without recovering a pending log and without writing. A header that
// is not a TPS header, or whose regions overlap, gives nothing (found stays false). Returns 0, or
// the code of a failed read or length.
[[nodiscard]] int salvageTable(platform::File& file, std::string_view tableName, SalvagedTable* out);

// Opens `path` (a native path) for reading, denying write to others, and salvages from it.
[[nodiscard]] int salvagePath(platform::FileSystem& fs, const std::string& path, std::string_view tableName,
                              SalvagedTable* out);

}  // namespace vorka::tps
