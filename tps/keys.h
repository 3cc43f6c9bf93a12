// Key entries: the records through which a table's keys order its data records. Each component
// is encoded so that byte order equals value order; text goes through the table's collation.
#pragma once

#include <cstdint>
#include <optional>

#include "tps/collation.h"
#include "tps/declaration.h"
#include "tps/record.h"

namespace vorka::tps {

// Bits of a key's flags byte.
enum KeyFlags : std::uint8_t {
  kKeyDuplicates = 0x01,       // the record number is part of the key; no duplicate check
  kKeyOptional = 0x02,         // no entry for a record whose components are all blank
  kKeyCaseInsensitive = 0x04,  // text folded to lower case before collation
  kKeyNoStorageEffect = 0x08,
  kKeyIgnoredInCompare = 0x10,  // not compared when a stored definition is checked
  kKeyOnDemand = 0x20,          // entries not kept; statistics hold the lowest changed record
  kKeyDynamic = 0x40,           // entries kept outside the file; not used by this system
};

// Encodes one component into *out (appended, exactly the field's size bytes): numbers become
// big-endian with their sign adjusted, text is converted through `collation` (case folding
// when `caseInsensitive`), and every byte is inverted when the component ends up inverted
// (descending, toggled by a negative real or decimal). A table whose OEM flag is set is built
// with its OEM sort order and no character-set conversion: its bytes are taken as they are.
// REQUIRES: the field lies inside `image` (checkDeclaration).
void encodeComponent(const Field& field, bool descending, bool caseInsensitive, const Collation& collation,
                     ByteSpan image, Bytes* out);

// True when the field's bytes count as blank for an optional key: all spaces for STRING and
// GROUP, a first byte 0 for CSTRING and PSTRING, all zero for every other type.
bool isBlankComponent(const Field& field, ByteSpan image);

// Builds in *entry the entry of key `keyNumber` for the record `image` numbered `recordNumber`:
// key (table, key number, components[, record number when duplicates are allowed]); without
// duplicates the record number is the 4-byte data part. nullopt for an optional key whose
// components are all blank. Keys built on demand still get their entry here; whether it is
// stored is the caller's business.
// Returns 0, or kRecordTooLong (824, a corruption status) for an entry longer than 15093 bytes.
// REQUIRES: checkDeclaration(declaration) == 0, keyNumber < keys.size(),
// image.size() >= recordLength.
[[nodiscard]] int buildKeyEntry(std::uint32_t table, const Declaration& declaration, std::size_t keyNumber,
                                const Collation& collation, ByteSpan image, std::uint32_t recordNumber,
                                std::optional<Record>* entry);

// Adding, changing and removing a record's entries (with the duplicate check, code 40, and the
// statistics counts) belong to the writing engine, which stores the entries built here.

}  // namespace vorka::tps
