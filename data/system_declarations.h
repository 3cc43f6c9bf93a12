// The table declarations of this program's three kinds of file (setup, message, font), built
// from the record layouts that every layer shares.
#pragma once

#include "tps/declaration.h"

namespace vorka::data {

using tps::Declaration;

// Stored field names carry the file's prefix ("CFG:", "MTB:", "FF:"); text fields are STRING with
// an empty picture, 8-bit fields BYTE, the 16-bit field SHORT. No memos, OEM flag clear, CREATE
// attribute set.
const Declaration& setupDeclaration();    // 120 bytes, no keys
const Declaration& messageDeclaration();  // 286 bytes, no keys
const Declaration& fontDeclaration();     // 23 bytes, key "FF:LETTERKEY" (flags 05) on FF:LETTER

}  // namespace vorka::data
