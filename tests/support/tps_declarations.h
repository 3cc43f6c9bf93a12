// The driver tests' own declarations of a setup, a message and a font table, laid out field by
// field as the format's documentation gives this program's three files, so that the tests of
// tps/ need no record layout of the program (data/ builds the real ones from records/; a data
// test holds the two to the same definition stream).
#pragma once

#include "tps/declaration.h"

namespace vorka::tps {

const Declaration& setupDeclaration();    // 120 bytes, no keys
const Declaration& messageDeclaration();  // 286 bytes, no keys
const Declaration& fontDeclaration();     // 23 bytes, key "FF:LETTERKEY" (flags 05) on FF:LETTER

}  // namespace vorka::tps
